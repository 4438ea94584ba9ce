// CAboutPage: the picture, the version in the bold font and the two links, in layouts.
#include "AboutPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPixmap>
#include <QVBoxLayout>

#include "FontSet.h"
#include "Resource.h"
#include "ResourceImage.h"
#include "UiContext.h"

CAboutPage::CAboutPage(const CUiContext& context, QWidget* parent)
    : QWidget(parent),
      m_lblVersion(QStringLiteral("Tavolix v" TAVOLIX_VERSION)),
      m_lblWrittenBy(tr("Written by :")),
      m_lblHomepage(tr("Homepage :")),
      m_homepageLink(QString::fromUtf8(kHomepageUrl), context.urls),
      m_emailLink(QString::fromUtf8(kAuthorName), context.urls) {
    const QString email = QString::fromUtf8(kAuthorEmail);
    m_emailLink.SetUrl(QStringLiteral("mailto:%1?subject=Tavolix").arg(email));
    m_emailLink.SetUnderlined(true);
    m_emailLink.m_strTipText = QStringLiteral("eMail : ") + email;

    m_homepageLink.SetUrl(QString::fromUtf8(kHomepageUrl));
    m_homepageLink.SetUnderlined(true);
    m_homepageLink.m_strTipText = QString::fromUtf8(kHomepageUrl);

    // The picture at its real size; the double-size drawing where the screen is dense.
    QPixmap picture = LoadResourcePixmap(devicePixelRatioF() > 1.0
                                             ? QStringLiteral(":/tavolix/icon/135-226x174.png")
                                             : QStringLiteral(":/tavolix/icon/135.png"));
    if (devicePixelRatioF() > 1.0) {
        picture.setDevicePixelRatio(2.0);
    }
    m_picture.setPixmap(picture);
    m_picture.setAlignment(Qt::AlignCenter);
    m_picture.setAccessibleName(tr("Tavolix"));

    m_lblVersion.setFont(GetFontSet().m_fontBold);
    m_lblVersion.setAlignment(Qt::AlignCenter);

    m_lblWrittenBy.setBuddy(&m_emailLink);
    m_lblHomepage.setBuddy(&m_homepageLink);

    auto* links = new QGridLayout;
    links->addWidget(&m_lblWrittenBy, 0, 0, Qt::AlignRight);
    links->addWidget(&m_emailLink, 0, 1, Qt::AlignLeft);
    links->addWidget(&m_lblHomepage, 1, 0, Qt::AlignRight);
    links->addWidget(&m_homepageLink, 1, 1, Qt::AlignLeft);

    auto* frame = new QGroupBox(this);
    auto* inner = new QVBoxLayout(frame);
    inner->addStretch(1);
    inner->addWidget(&m_picture);
    inner->addWidget(&m_lblVersion);
    inner->addLayout(links);
    inner->addStretch(1);
    // Centred as a block: the captions and links keep their own widths.
    links->setColumnStretch(0, 1);
    links->setColumnStretch(1, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
}

CAboutPage::~CAboutPage() = default;
