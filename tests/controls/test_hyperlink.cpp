// The hyperlink: set-up, the active zone over the text, colours, cursor, tip, clicks and keys,
// through real events on a dialog's statics and on their rendered pictures.
#include <QImage>
#include <QToolTip>
#include <QWidget>
#include <string>
#include <vector>

#include "Cursor.h"
#include "DataExchange.h"
#include "Dialog.h"
#include "DialogTemplate.h"
#include "GuiFixture.h"
#include "HyperLink.h"
#include "Shell.h"
#include "SysColors.h"
#include "WindowDC.h"

namespace {

constexpr UINT kDialog = 960;
constexpr int kLeft = 1055;
constexpr int kCentred = 1007;
constexpr int kIcon = 1060;
constexpr int kNoPrefix = 1061;
constexpr char kHomepage[] = "https://tavolix.example.org/";

using K = ControlKind;

const DialogItemTemplate kItems[] = {
    {kLeft, K::Static, "mailto:ann@example.org", WS_VISIBLE | SS_LEFT, 0, 5, 5, 120, 10},
    {kCentred, K::Static, "homepage", WS_VISIBLE | SS_CENTER, 0, 5, 20, 120, 10},
    {kIcon, K::Static, "", WS_VISIBLE | SS_ICON, 0, 5, 35, 16, 16, 920},
    {kNoPrefix, K::Static, "plain", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 40, 35, 60, 10},
};
const DialogTemplate kTemplate = {kDialog, "Links", WS_POPUP | WS_VISIBLE, 0, 0,     0,
                                  140,     60,      "MS Sans Serif",       8, kItems};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLinkColor = RGB(255, 0, 0);
constexpr COLORREF kVisitedColor = RGB(0, 255, 0);
constexpr COLORREF kHoverColor = RGB(0, 0, 255);
constexpr COLORREF kFace = RGB(200, 190, 180);
constexpr COLORREF kWindowText = RGB(60, 60, 60);

class CRecordingOpener : public IUrlOpener {
public:
    bool Open(const std::string& target) override {
        opened.push_back(target);
        return true;
    }
    std::vector<std::string> opened;
};

// Gives the tests the control's tip.
class CTestLink : public CHyperLink {
public:
    std::string RegisteredTip() {
        std::string text;
        return m_toolTip.GetText(text, this) ? text : "<none>";
    }
};

// Binds the links the way the about page does: in OnInitDialog, before the set-up runs.
class CLinkDialog : public CDialog {
public:
    CLinkDialog() : CDialog(kDialog) {}
    CTestLink left, centred, icon, noPrefix;
    int oks = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, kLeft, left);
        DDX_Control(pDX, kCentred, centred);
        DDX_Control(pDX, kIcon, icon);
        DDX_Control(pDX, kNoPrefix, noPrefix);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        for (CTestLink* link : {&left, &centred, &icon, &noPrefix}) {
            link->SetLinkColors(kLinkColor, kVisitedColor, kHoverColor);
            link->SetBackColor(kWhite);
            link->SetHandCursor(LoadStandardCursor(IDC_HAND));
        }
        centred.SetUrl(kHomepage);
        icon.SetUrl(kHomepage);
        noPrefix.SetUrl(kHomepage);
        left.m_strTipText = "eMail : ann@example.org";
        return TRUE;
    }
    void OnOK() override { ++oks; }
};

// Which of the three link colours the non-background pixels lean to: 'r', 'g', 'b', '-' for
// none and '?' for a mix. Antialiased edges are blends with white, so the order of the
// channels tells the colour.
char InkColour(const QImage& image, QRgb background) {
    char found = '-';
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if ((p & 0xFFFFFFU) == (background & 0xFFFFFFU)) {
                continue;
            }
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            const char c = r > g && r > b ? 'r' : g > r && g > b ? 'g' : b > r && b > g ? 'b' : '?';
            if (found != '-' && found != c) {
                return '?';
            }
            found = c;
        }
    }
    return found;
}

class HyperLinkTest : public GuiFixture {
protected:
    void SetUp() override {
        OverrideSysColor(COLOR_BTNFACE, kFace);
        OverrideSysColor(COLOR_WINDOWTEXT, kWindowText);
        RegisterDialogTemplate(kTemplate);
        ASSERT_TRUE(dialog.Create(kDialog));
        PumpMessages();  // the deferred set-up
    }
    void TearDown() override {
        QToolTip::hideText();
        dialog.DestroyWindow();
        ResetSysColorOverrides();
    }

    static int TextWidth(CWnd& wnd) {
        CWindowDC dc(nullptr);
        dc.SelectObject(CFont::FromHandle(reinterpret_cast<HFONT>(wnd.SendMessage(WM_GETFONT))));
        return dc.GetTextExtent(wnd.GetWindowText()).cx;
    }
    void ClickAt(CWnd& wnd, CPoint point) {
        MoveTo(wnd, point);
        SendMouse(wnd, QEvent::MouseButtonPress, point, Qt::LeftButton);
        SendMouse(wnd, QEvent::MouseButtonRelease, point, Qt::LeftButton);
    }
    static bool HandShown(CWnd& wnd) {
        return wnd.GetQWidget()->cursor().shape() == Qt::PointingHandCursor;
    }

    CRecordingOpener opener;
    CUrlOpenerScope openerScope{opener};
    CLinkDialog dialog;
};

TEST_F(HyperLinkTest, SetUpLinksATextWithoutUrlToItselfAndKeepsItATextStatic) {
    EXPECT_EQ(dialog.left.GetUrl(), "mailto:ann@example.org");
    EXPECT_EQ(dialog.centred.GetUrl(), kHomepage);
    EXPECT_EQ(dialog.icon.GetUrl(), kHomepage);
    for (CHyperLink* link : {&dialog.left, &dialog.centred}) {
        EXPECT_NE(link->GetStyle() & SS_NOTIFY, 0U);
        EXPECT_TRUE(link->IsTextStyle()) << "SS_NOTIFY is outside the type byte";
        LOGFONT lf;
        ASSERT_GT(
            GetObject(reinterpret_cast<HFONT>(link->SendMessage(WM_GETFONT)), sizeof(LOGFONT), &lf),
            0);
        EXPECT_EQ(lf.lfUnderline, 1);
    }
    EXPECT_FALSE(dialog.icon.IsTextStyle());
    EXPECT_FALSE(dialog.noPrefix.IsTextStyle()) << "a text style with another low-byte bit";

    dialog.left.SetUnderlined(false);
    LOGFONT lf;
    GetObject(reinterpret_cast<HFONT>(dialog.left.SendMessage(WM_GETFONT)), sizeof(LOGFONT), &lf);
    EXPECT_EQ(lf.lfUnderline, 0);
}

TEST_F(HyperLinkTest, OnlyTheTextIsActiveForCursorAndClicks) {
    struct Case {
        CTestLink* link;
        int zoneLeft;  // the text's extent in client coordinates
        int zoneRight;
    };
    const int leftWidth = TextWidth(dialog.left);
    const int centredWidth = TextWidth(dialog.centred);
    const CSize centredSize = SizeOf(dialog.centred);
    const int d = (centredSize.cx - centredWidth) / 2;
    ASSERT_GT(d, 4);
    ASSERT_LT(leftWidth, SizeOf(dialog.left).cx - 4);
    for (const Case& c :
         {Case{&dialog.left, 0, leftWidth}, Case{&dialog.centred, d, centredSize.cx - d}}) {
        CTestLink& link = *c.link;
        const int bottom = SizeOf(link).cy - 1;
        for (const CPoint inside : {CPoint(c.zoneLeft, 0), CPoint(c.zoneRight - 1, bottom)}) {
            MoveTo(link, inside);
            EXPECT_TRUE(link.IsPointerOverText()) << link.GetWindowText() << " " << inside.x;
            EXPECT_TRUE(HandShown(link)) << link.GetWindowText() << " " << inside.x;
        }
        for (const CPoint beside : {CPoint(c.zoneLeft - 1, 2), CPoint(c.zoneRight, 2)}) {
            if (beside.x < 0) {
                continue;
            }
            MoveTo(link, beside);
            EXPECT_FALSE(link.IsPointerOverText()) << link.GetWindowText() << " " << beside.x;
            EXPECT_FALSE(HandShown(link)) << link.GetWindowText() << " " << beside.x;
            ClickAt(link, beside);
            EXPECT_TRUE(opener.opened.empty()) << "a click beside the text opens nothing";
            EXPECT_FALSE(link.IsVisited());
        }
    }

    ClickAt(dialog.centred, CPoint(centredSize.cx / 2, 1));
    EXPECT_EQ(opener.opened, std::vector<std::string>{kHomepage});
    EXPECT_TRUE(dialog.centred.IsVisited());

    // Only web and mail links reach the desktop; the link is visited all the same.
    dialog.left.SetUrl("/usr/bin/xterm");
    ClickAt(dialog.left, CPoint(1, 1));
    EXPECT_EQ(opener.opened.size(), 1U);
    EXPECT_TRUE(dialog.left.IsVisited());
}

TEST_F(HyperLinkTest, HoverBeatsVisitedWhichBeatsTheLinkColour) {
    CTestLink& link = dialog.left;
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(InkColour(Render(link), white), 'r');

    MoveTo(link, CPoint(2, 2));
    clock.Advance(10);
    EXPECT_EQ(InkColour(Render(link), white), 'b');

    SendMouse(link, QEvent::MouseButtonPress, CPoint(2, 2), Qt::LeftButton);
    SendMouse(link, QEvent::MouseButtonRelease, CPoint(2, 2), Qt::LeftButton);
    EXPECT_EQ(opener.opened, std::vector<std::string>{"mailto:ann@example.org"});
    EXPECT_TRUE(link.IsVisited());
    clock.Advance(10);
    EXPECT_EQ(InkColour(Render(link), white), 'b') << "still hovered after the click";

    SetPointer(link, CPoint(SizeOf(link).cx - 1, 2));  // beside the text, no move event
    clock.Advance(10);
    EXPECT_EQ(InkColour(Render(link), white), 'g');

    link.SetVisited(false);
    EXPECT_EQ(InkColour(Render(link), white), 'r');
}

TEST_F(HyperLinkTest, BackgroundIsTheFaceColourUnlessOneIsSet) {
    CTestLink& link = dialog.left;
    const CSize size = SizeOf(link);
    EXPECT_EQ(Render(link).pixel(size.cx - 1, size.cy - 1), qRgb(255, 255, 255));
    link.SetBackColor(0xFFFFFFFFU);
    EXPECT_EQ(link.GetBackColor(), kFace);
    EXPECT_EQ(Render(link).pixel(size.cx - 1, size.cy - 1),
              qRgb(GetRValue(kFace), GetGValue(kFace), GetBValue(kFace)));
}

TEST_F(HyperLinkTest, AStaticThatIsNotPlainTextIsActiveAllOverAndKeepsItsColours) {
    for (CTestLink* link : {&dialog.icon, &dialog.noPrefix}) {
        const CSize size = SizeOf(*link);
        const QImage before = Render(*link);
        MoveTo(*link, CPoint(size.cx - 1, size.cy - 1));
        EXPECT_TRUE(link->IsPointerOverText());
        EXPECT_TRUE(HandShown(*link));
        clock.Advance(10);
        EXPECT_TRUE(Render(*link) == before) << "no hover colour, no hover timer";
    }
    const QImage text = Render(dialog.noPrefix);
    EXPECT_EQ(text.pixel(0, 0), qRgb(GetRValue(kFace), GetGValue(kFace), GetBValue(kFace)))
        << "the static's own background";
    bool windowText = false;
    for (int y = 0; y < text.height(); ++y) {
        for (int x = 0; x < text.width(); ++x) {
            windowText = windowText || text.pixel(x, y) == qRgb(60, 60, 60);
        }
    }
    EXPECT_TRUE(windowText) << "in the parent's colours, not the link's";

    const CSize iconSize = SizeOf(dialog.icon);
    ClickAt(dialog.icon, CPoint(iconSize.cx - 1, iconSize.cy - 1));
    EXPECT_EQ(opener.opened, std::vector<std::string>{kHomepage});
}

TEST_F(HyperLinkTest, TheTipIsTheTextSetBeforeSetUpAndShowsAfterTheInitialDelay) {
    EXPECT_EQ(dialog.left.RegisteredTip(), "eMail : ann@example.org");
    dialog.left.m_strTipText = "changed later";
    PumpMessages();
    EXPECT_EQ(dialog.left.RegisteredTip(), "eMail : ann@example.org");

    MoveTo(dialog.left, CPoint(2, 2));
    clock.Advance(399);
    EXPECT_FALSE(QToolTip::isVisible());
    clock.Advance(1);
    EXPECT_EQ(QToolTip::text().toStdString(), "eMail : ann@example.org");
}

TEST_F(HyperLinkTest, AFocusedLinkOpensOnReturnOrSpaceAndHasAName) {
    QWidget* widget = dialog.left.GetQWidget();
    EXPECT_EQ(widget->accessibleName().toStdString(), "mailto:ann@example.org");
    EXPECT_EQ(widget->accessibleDescription().toStdString(), "mailto:ann@example.org");
    EXPECT_EQ(dialog.centred.GetQWidget()->accessibleDescription().toStdString(), kHomepage);
    EXPECT_NE(widget->focusPolicy() & Qt::TabFocus, 0);

    widget->setFocus();
    SendKey(widget, Qt::Key_Return);
    EXPECT_EQ(opener.opened, std::vector<std::string>{"mailto:ann@example.org"});
    EXPECT_TRUE(dialog.left.IsVisited());
    EXPECT_EQ(dialog.oks, 0) << "Return went to the link, not to the dialog";
    SendKey(widget, Qt::Key_Space, " ");
    EXPECT_EQ(opener.opened.size(), 2U);
}

TEST_F(HyperLinkTest, ALinkCreatedAsItsOwnWindowIsSetUpAtOnce) {
    CHyperLink link;
    link.m_strTipText = "tip";
    ASSERT_TRUE(link.Create("https://example.org/", WS_CHILD | WS_VISIBLE | SS_LEFT,
                            CRect(0, 0, 100, 16), &dialog, 70));
    EXPECT_EQ(link.GetUrl(), "https://example.org/");
    EXPECT_NE(link.GetStyle() & SS_NOTIFY, 0U);
}

}  // namespace
