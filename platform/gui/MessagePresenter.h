// Message boxes behind a seam: a modal QMessageBox in the program, a recorder in tests.
#pragma once

#include <QString>

class QWidget;

class IMessagePresenter {
public:
    enum class Icon { None, Information, Warning };
    virtual ~IMessagePresenter() = default;
    // Shows `text` with an OK button, captioned with the program's name; returns when the
    // user has closed it. `parent` may be null.
    virtual void showMessage(QWidget* parent, const QString& text, Icon icon) = 0;
};

class CMessageBoxPresenter : public IMessagePresenter {
public:
    void showMessage(QWidget* parent, const QString& text, Icon icon) override;
};
