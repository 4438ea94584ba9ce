// CAboutPage: the "About..." tab: picture, version and the two links to the authors.
#pragma once

#include "Dialog.h"
#include "HyperLink.h"

class CAboutPage : public CDialog {
public:
    explicit CAboutPage(CWnd* pParent = nullptr);

    CHyperLink m_homepageLink;
    CHyperLink m_emailLink;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Escape on the page does nothing: the page never closes.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;

private:
    void FitLinkToText(CHyperLink& link, int nGap);
};
