// CHyperLink: a label that acts as a link: link colours, hand cursor, tool tip, opening.
#pragma once

#include <QLabel>
#include <QString>

class IUrlOpener;

// Only the text itself is active (hover, cursor, click); a focused link opens on Return or
// Space. Accessible as a link. Opening goes through `opener`, which refuses anything but web
// and mail addresses.
class CHyperLink : public QLabel {
    Q_OBJECT

public:
    CHyperLink(const QString& text, IUrlOpener& opener, QWidget* parent = nullptr);
    ~CHyperLink() override;

    virtual void SetUrl(const QString& strUrl);
    virtual QString GetUrl() const;
    virtual void SetUnderlined(bool bUnderlined);
    virtual bool IsUnderlined() const;
    virtual void SetVisited(bool bVisited);
    virtual bool IsVisited() const;

    QString m_strTipText;
};
