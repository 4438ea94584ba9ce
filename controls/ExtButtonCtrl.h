// CExtButtonCtrl: a push button with an icon beside or above its text and a flat, hover-aware
// look.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

// Looks (m_dwExtStyle). Of FLAT, THIN and FILL the first one set wins; none is the classic
// two-pixel 3-D border. The focus indicator is drawn whenever the button has the focus, so
// EBS_FOCUSRECT changes nothing any more; it is kept for owners that still set it.
inline constexpr unsigned EBS_FLAT = 0x01;
inline constexpr unsigned EBS_THIN = 0x02;
inline constexpr unsigned EBS_IMAGE_ABOVE = 0x04;
inline constexpr unsigned EBS_FOCUSRECT = 0x10;
inline constexpr unsigned EBS_PATTERN = 0x20;
inline constexpr unsigned EBS_FILL = 0x40;
inline constexpr unsigned EBS_HOVER_MASK = EBS_FLAT | EBS_THIN | EBS_FILL;

// Colours that are not set come from the palette, so a theme change reaches them. Space,
// Return and Enter click the button. Owners may write the public layout fields and call
// update() and updateGeometry().
class CExtButtonCtrl : public QAbstractButton {
    Q_OBJECT

public:
    // Where image and text go across the button; None centres the text in the room beside the
    // image, as a push button without an alignment of its own does.
    enum class Align { None, Left, Centre, Right };

    explicit CExtButtonCtrl(QWidget* parent = nullptr);
    ~CExtButtonCtrl() override;

    // The icon drawn at `cx` x `cy`, and one for the pressed state (null: the same).
    virtual bool SetIcons(int cx, int cy, const QIcon& icon, const QIcon& iconPressed = {});
    // Icons of the program's resources by name ("134" is :/tavolix/icon/134.png with its sized
    // variants). False if an icon is missing; a missing pressed icon leaves the normal one and
    // the size as they were.
    virtual bool LoadIcons(int cx, int cy, const QString& strIcon,
                           const QString& strIconPressed = {});
    virtual bool LoadIconsById(int cx, int cy, unsigned nIDIcon, unsigned nIDIconPressed = 0);
    // A bitmap resource (:/tavolix/bitmap/<id>.png) whose black, greys and white take the
    // palette's button colours, and a black-and-white variant drawn while disabled.
    virtual bool LoadBitmaps(int cx, int cy, unsigned nIDBitmap);
    // Image and text at fixed places instead of the computed ones.
    virtual bool SetImageTextPos(int xImage, int yImage, int xText, int yText);
    virtual void RemoveImages();
    virtual void FreeImages();

    // An invalid colour goes back to the palette's.
    virtual void SetBtnColors(const QColor& crFace, const QColor& crHighlight,
                              const QColor& crShadow, const QColor& crText);
    virtual void SetBtnFaceColor(const QColor& crFace);
    virtual void SetBtnHighlightColor(const QColor& crHighlight);
    virtual void SetBtnShadowColor(const QColor& crShadow);
    virtual void SetBtnTextColor(const QColor& crText);
    // The EBS_FILL look's frame and fills; unset, the palette's highlight, green and red.
    virtual void SetFillColors(const QColor& crFrame, const QColor& crHoverFill,
                               const QColor& crPressedFill);
    virtual QColor GetBtnFaceColor() const;
    virtual QColor GetBtnHighlightColor() const;
    virtual QColor GetBtnShadowColor() const;
    virtual QColor GetBtnTextColor() const;

    virtual void SetExtStyle(unsigned dwExtStyle);
    virtual unsigned GetExtStyle() const;

    // The text; with `bStrip` the mnemonic markers are taken out (a literal "&&" stays).
    virtual QString GetBtnText(bool bStrip) const;
    // Where the image goes in `rect` (the face inside the border).
    virtual QPoint GetImagePos(const QRect& rect, bool bNoPushOffset) const;
    // Where the text goes in `rect`, and the size it takes.
    virtual QRect GetTextRect(const QRect& rect) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QIcon m_iconNormal;
    QIcon m_iconPressed;
    QImage m_bitmapNormal;
    QImage m_bitmapDisabled;
    int m_cxImage = 0;
    int m_cyImage = 0;
    int m_xImage = 0;
    int m_yImage = 0;
    int m_xText = 0;
    int m_yText = 0;
    int m_nMargin = 4;
    int m_nSpacing = 8;
    Align m_nAlign = Align::None;
    bool m_bFixedPos = false;
    bool m_bMouseOver = false;  // the pointer is over the button
    bool m_bMouseDown = false;  // the left button went down on it

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

    virtual void DrawIconImage(QPainter& painter, const QRect& rect);
    virtual void DrawBtnText(QPainter& painter, const QRect& rect);
    virtual void DrawBitmapImage(QPainter& painter, const QRect& rect);

private:
    // The border of the look in force; returns the face left inside it and sets the fill.
    QRect DrawBorder(QPainter& painter, bool bPressed);
    bool IsFillLook() const;
    bool IsPressed() const;
    QPoint CentredPos(int cx, int cy) const;
    QSize TextSize() const;
    void SetImageSize(int cx, int cy);
    void MapBitmaps();

    unsigned m_dwExtStyle = EBS_FLAT;
    QColor m_crBtnText;
    QColor m_crBtnFace;
    QColor m_crBtnHighlight;
    QColor m_crBtnShadow;
    QColor m_crHoverFill;
    QColor m_crPressedFill;
    QColor m_crFrame;
    QImage m_bitmapSource;  // the resource as loaded; the two variants are mapped from it
};
