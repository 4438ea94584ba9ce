// CProfileStore over the private profile functions.
#include "ProfileStore.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {
constexpr unsigned kStringBufferSize = 4096;
// The longest 32-bit value, -2147483648, takes 11 characters and a terminator, so 16 bytes hold
// every int.
constexpr std::size_t kIntBufferSize = 16;
// Failures nobody takes (the package tool's, say) must not pile up over a long run.
constexpr std::size_t kMaxWaitingFailures = 16;
}  // namespace

CProfileStore::CProfileStore(std::string iniFile) : m_strIniFile(std::move(iniFile)) {}

CProfileStore::~CProfileStore() = default;
// A CBatch keeps a reference to its store, so a store must not be moved while one lives: m_pBatch
// would leave with the move and the batch's Commit would dereference null.
CProfileStore::CProfileStore(CProfileStore&&) noexcept = default;
CProfileStore& CProfileStore::operator=(CProfileStore&&) noexcept = default;

void CProfileStore::Fail(std::string error) {
    // Within a batch the same refusal comes again when the same key is tried again.
    if (m_pBatch && !m_batchFailures.insert(error).second)
        return;
    // Set before the search below, so LastError() names this failure even when its text is already
    // queued.
    m_strLastError = error;
    // Nor is one told twice that still waits to be told (the interval's read, then a scan's).
    if (std::find(m_failures.begin(), m_failures.end(), error) != m_failures.end())
        return;
    // The oldest gives way: a 17th waiting failure pushes out the first.
    if (m_failures.size() == kMaxWaitingFailures)
        m_failures.pop_front();
    m_failures.push_back(std::move(error));
}

std::optional<CProfileStore::Failure> CProfileStore::TakeFailure() {
    if (m_failures.empty())
        return std::nullopt;
    // The flag is read here and set only below, so just the first failure taken has `first` true;
    // one dropped from a full queue does not use it up.
    Failure failure{std::move(m_failures.front()), !m_bFailureHandedOut};
    m_failures.pop_front();
    m_bFailureHandedOut = true;
    return failure;
}

bool CProfileStore::WriteInt(const char* section, const char* key, int value) {
    char text[kIntBufferSize];
    std::snprintf(text, sizeof text, "%d", value);
    return WriteString(section, key, text);
}

bool CProfileStore::WriteString(const char* section, const char* key, const char* value) {
    std::string error;
    // Within a batch, true means the batch took the change; the file has it only after the owner's
    // Commit.
    const bool written =
        m_pBatch ? m_pBatch->Set(section, key, value, &error)
                 : WritePrivateProfileStringA(section, key, value, m_strIniFile, &error);
    // A batch that failed refuses without a reason: that failure is already kept.
    if (!error.empty())
        Fail(std::move(error));
    return written;
}

int CProfileStore::ReadInt(const char* section, const char* key, int defaultValue) {
    if (m_pBatch) {
        return section != nullptr && key != nullptr
                   ? ProfileIntOf(m_pBatch->Get(section, key), defaultValue)
                   : defaultValue;
    }
    std::string error;
    const int value = GetPrivateProfileIntA(section, key, defaultValue, m_strIniFile, &error);
    if (!error.empty())
        Fail(std::move(error));
    return value;
}

std::string CProfileStore::ReadString(const char* section, const char* key,
                                      const char* defaultValue) {
    const char* fallback = defaultValue != nullptr ? defaultValue : "";
    if (m_pBatch) {
        std::optional<std::string> value;
        if (section != nullptr && key != nullptr)
            value = m_pBatch->Get(section, key);
        std::string text = value ? std::move(*value) : std::string(fallback);
        // Cuts as the buffer below does, where one of the 4096 bytes goes to the terminator: a
        // value of 5000 characters gives 4095 either way.
        if (text.size() >= kStringBufferSize)
            text.resize(kStringBufferSize - 1);
        return text;
    }
    std::string buffer(kStringBufferSize, '\0');
    std::string error;
    const auto length = GetPrivateProfileStringA(section, key, fallback, buffer.data(),
                                                 kStringBufferSize, m_strIniFile, &error);
    if (!error.empty())
        Fail(std::move(error));
    // Drops the zero padding, which would otherwise count as part of the string.
    buffer.resize(length);
    return buffer;
}

// The owner is the batch that finds none under way; one nested in it must end first, as the
// owner's end resets m_pBatch.
CProfileStore::CBatch::CBatch(CProfileStore& store) : m_store(store), m_bOwner(!store.m_pBatch) {
    if (!m_bOwner)
        return;
    m_store.m_pBatch = std::make_unique<CPrivateProfileBatch>(m_store.m_strIniFile);
    // Cleared before the read error is recorded, so a failure an earlier batch met can be told
    // again.
    m_store.m_batchFailures.clear();
    if (!m_store.m_pBatch->ReadError().empty())
        m_store.Fail(m_store.m_pBatch->ReadError());
}

CProfileStore::CBatch::~CBatch() {
    if (!m_bOwner)
        return;
    // Must precede the reset, which discards the copy and sends later calls straight to the file.
    Commit();
    m_store.m_pBatch.reset();
}

bool CProfileStore::CBatch::Commit() {
    // For a joined batch true does not mean saved: its changes wait for the owner's Commit.
    if (!m_bOwner)
        return true;
    std::string error;
    if (m_store.m_pBatch->Commit(&error))
        return true;
    if (!error.empty())
        m_store.Fail(std::move(error));
    return false;
}
