// CExtButtonCtrl: a push button with an icon beside or above its text and a flat, hover-aware
// look.
#pragma once

#include <QAbstractButton>
#include <QIcon>

class CExtButtonCtrl : public QAbstractButton {
    Q_OBJECT

public:
    explicit CExtButtonCtrl(QWidget* parent = nullptr);
    ~CExtButtonCtrl() override;

    // The icon drawn at `cx` x `cy`, and one for the pressed state (null: the same).
    virtual bool SetIcons(int cx, int cy, const QIcon& icon, const QIcon& iconPressed = {});
};
