// CHyperLink: a label that acts as a link: link colours, hand cursor, tool tip, opening.
#pragma once

#include <QColor>
#include <QCursor>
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

    // Empty: the label's text is the URL.
    virtual void SetUrl(const QString& strUrl);
    virtual QString GetUrl() const;
    virtual void SetUnderlined(bool bUnderlined);
    virtual bool IsUnderlined() const;
    virtual void SetVisited(bool bVisited);
    virtual bool IsVisited() const;

    // Colours not set (invalid) are the palette's link, visited link and a hover shade of the
    // link colour, each made readable on the background.
    virtual void SetLinkColors(const QColor& crLink, const QColor& crVisited,
                               const QColor& crHover);
    virtual QColor GetLinkColor() const;
    virtual QColor GetVisitedColor() const;
    virtual QColor GetHoverColor() const;
    // Invalid: no fill of its own, the parent's background shows.
    virtual void SetBackColor(const QColor& crBack);
    virtual QColor GetBackColor() const;
    virtual void SetHandCursor(const QCursor& cursor);
    virtual QCursor GetHandCursor() const;

    // Opens `strUrl`, or the link's URL when empty; false when the opener refused it.
    virtual bool OpenUrl(const QString& strUrl = {});
    // What a click, Return, Space or the accessible press action does: visited, then opened.
    virtual void Activate();
    // A text link (not a picture): only the text is active, and the link colours apply.
    virtual bool IsTextStyle() const;
    // `pos` in the label's coordinates: across the text's width, over the label's full height.
    virtual bool IsPointerOverText(const QPoint& pos) const;
    virtual QRect TextRect() const;

    QString m_strTipText;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateHover(const QPoint& pos);
    QColor TextColor() const;
    QColor Background() const;

    IUrlOpener& m_opener;
    QString m_strUrl;
    QColor m_crLink;
    QColor m_crVisited;
    QColor m_crHover;
    QColor m_crBack;
    QCursor m_hHandCursor{Qt::PointingHandCursor};
    bool m_bUnderlined = true;
    bool m_bHover = false;
    bool m_bVisited = false;
    bool m_bPressedOnText = false;
};
