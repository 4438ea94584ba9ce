// CAboutPage: the "About..." tab: picture, version and the two links to the author.
#pragma once

#include <QLabel>
#include <QWidget>

#include "HyperLink.h"

struct CUiContext;

// Shows the program's picture, "Tavolix v1.0" in the shared bold font, and the e-mail and
// homepage links, laid out so that no text is cut with a larger font or at 200 %. Escape on
// the page does nothing: it has no cancel.
class CAboutPage : public QWidget {
    Q_OBJECT

public:
    explicit CAboutPage(const CUiContext& context, QWidget* parent = nullptr);
    ~CAboutPage() override;

    QLabel m_picture;
    QLabel m_lblVersion;
    QLabel m_lblWrittenBy;
    QLabel m_lblHomepage;
    CHyperLink m_homepageLink;
    CHyperLink m_emailLink;
};
