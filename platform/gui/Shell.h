// Opening a link or document with the desktop's handler, behind a seam tests record.
#pragma once

#include <string>

#include "WinMessages.h"

// Win32's result type of ShellExecute: a value above 32 means success.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;

inline constexpr int SE_ERR_NOASSOC = 31;

// Opens one target (a URL such as "mailto:..." or "https://...", or a file path).
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual bool Open(const std::string& target) = 0;
};

// Sets the opener (null: the desktop's, through QDesktopServices) and returns the one before.
IUrlOpener* SetUrlOpener(IUrlOpener* opener);

// Uses `opener` for the life of the scope, then restores the one used before.
class CUrlOpenerScope {
public:
    explicit CUrlOpenerScope(IUrlOpener& opener) : m_previous(SetUrlOpener(&opener)) {}
    ~CUrlOpenerScope() { SetUrlOpener(m_previous); }
    CUrlOpenerScope(const CUrlOpenerScope&) = delete;
    CUrlOpenerScope& operator=(const CUrlOpenerScope&) = delete;

private:
    IUrlOpener* m_previous;
};

// The verb "open" (or null) on `lpFile`; parameters, folder and show command are not used.
// Returns a value above 32 on success, SE_ERR_NOASSOC when nothing could open it.
// An absolute "http:"/"https:" URL with a host, or a "mailto:" URL with an address.
bool IsOpenableLink(LPCSTR lpszUrl);

// Opens a link with the desktop's handler (verb "open" only); anything IsOpenableLink refuses
// (a file, a program, another scheme) is not started and gives SE_ERR_NOASSOC.
HINSTANCE ShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                       LPCSTR lpDirectory, int nShowCmd);
