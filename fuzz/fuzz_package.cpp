// Fuzz entry point: a whole package file through the loader, as the program opens it. The
// first byte is the position to load (a signed byte, so negative positions come up too); the
// rest is the file. One load an input: opening an AES member costs a key derivation of
// milliseconds, which a second load would double.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ObjData.h"
#include "PackageLoader.h"
#include "Text.h"
#include "Version.h"

namespace {

// Only records: a finding is judged from the outcome, never from a message box.
class RecordingSink : public IMessageSink {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// A private folder in memory (tmpfs where there is one), made once per process and removed
// at its end, so that a long run neither wears a disk nor leaves files behind.
class PackageFile {
public:
    PackageFile() {
        std::string base = "/dev/shm";
        if (::access(base.c_str(), W_OK) != 0)
            base = std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/tavolix-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        m_folder = pattern;
        m_path = m_folder + "/package.tvx";
    }
    ~PackageFile() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    const std::string& Write(const std::uint8_t* data, std::size_t size) {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            std::perror("open");
            std::abort();
        }
        while (size > 0) {
            const ssize_t written = ::write(fd, data, size);
            if (written <= 0) {
                std::perror("write");
                std::abort();
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        ::close(fd);
        return m_path;
    }

private:
    std::string m_folder;
    std::string m_path;
};

// What every load must hold to, whatever the file: one message exactly when it fails, and a
// kept record within the limits the popup relies on.
void CheckOutcome(const LoadOutcome& outcome, const RecordingSink& sink) {
    const bool failed = outcome.result == 0;
    if (outcome.result != 0 && outcome.result != 1)
        std::abort();
    if (failed != (sink.messages.size() == 1) || sink.messages.size() > 1)
        std::abort();
    if (failed && outcome.entry != nullptr)
        std::abort();
    if (outcome.entry != nullptr && outcome.entry->IsKindOf(&CVersion::classCVersion)) {
        const auto& header = static_cast<const CVersion&>(*outcome.entry);
        if (header.m_strCaption.size() + header.m_strText2.size() + header.m_strText3.size() >
            CObjData::kMaxTextBytes)
            std::abort();
    }
    const CObjData* entry = outcome.Entry();
    if (entry == nullptr)
        return;
    std::size_t bytes = entry->GetCaption().size();
    if (entry->m_lines.size() > CObjData::kMaxLines)
        std::abort();
    for (const std::string& line : entry->m_lines)
        bytes += line.size();
    if (bytes > CObjData::kMaxTextBytes)
        std::abort();
    // What the popup would show of it.
    DisplayText(entry->GetCaption());
    for (const std::string& line : entry->m_lines)
        DisplayText(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static PackageFile file;
    const std::string& path = file.Write(data + 1, size - 1);
    RecordingSink sink;
    CPackageLoader loader(kDefaultPackagePassword, sink);
    const std::int32_t position = static_cast<std::int8_t>(data[0]);
    CheckOutcome(loader.LoadEntry(path, position), sink);
    return 0;
}
