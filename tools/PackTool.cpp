// tavolix-pack: create, list, next and dump, over the same archive and loader as the program.
#include "PackTool.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>

#include "MemoryStream.h"
#include "ObjArchive.h"
#include "ObjData.h"
#include "PackageContent.h"
#include "PackageLoader.h"
#include "ProfileStore.h"
#include "Settings.h"
#include "Text.h"
#include "Version.h"
#include "ZipArchive.h"

namespace {

constexpr const char* kUsage =
    "Usage: tavolix-pack COMMAND ...\n"
    "Makes and inspects Tavolix content packages (*.tvx).\n"
    "\n"
    "Commands:\n"
    "  create OUTPUT INPUT [--encryption zipcrypto|aes256]\n"
    "        make a package from INPUT: .json ({\"header\": {...}, \"entries\": [{\"caption\":\n"
    "        \"...\", \"lines\": [\"...\"]}]}), .txt (entries separated by blank lines, the\n"
    "        first line of each its caption) or .tsv (one entry a row: caption, then lines)\n"
    "  list PACKAGE [--json]\n"
    "        show the header, the count and every entry\n"
    "  next PACKAGE POSITION [--json]\n"
    "        load the entry at POSITION exactly as Tavolix does and show it with the\n"
    "        position that follows\n"
    "  dump PACKAGE\n"
    "        write the decrypted stream (data.bin) to standard output\n"
    "\n"
    "The package password is the setting PackagePassword in section [Main] of\n"
    "$XDG_CONFIG_HOME/tavolix/tavolix.ini (default ~/.config/tavolix/tavolix.ini).\n"
    "Exit status: 0 on success, 1 when the command failed, 2 on a usage error.\n";

constexpr const char* kMemberName = "data.bin";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parsed command line: positional arguments and the few options the commands know.
struct Arguments {
    std::vector<std::string> positional;
    bool json = false;
    std::string encryption = "zipcrypto";
};

Arguments ParseArguments(const std::vector<std::string>& args, std::size_t first, bool acceptsJson,
                         bool acceptsEncryption) {
    Arguments parsed;
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (acceptsJson && arg == "--json") {
            parsed.json = true;
        } else if (acceptsEncryption &&
                   (arg == "--encryption" || arg.starts_with("--encryption="))) {
            if (arg == "--encryption") {
                if (++i == args.size())
                    throw UsageError("--encryption needs a value");
                parsed.encryption = args[i];
            } else {
                parsed.encryption = arg.substr(std::string("--encryption=").size());
            }
            if (parsed.encryption != "zipcrypto" && parsed.encryption != "aes256")
                throw UsageError("--encryption must be zipcrypto or aes256");
        } else if (arg.starts_with("--") && arg.size() > 2) {
            throw UsageError("unknown option " + arg);
        } else {
            parsed.positional.push_back(arg);
        }
    }
    return parsed;
}

std::string PackagePassword() {
    CProfileStore store;
    return settings::PackagePassword(store);
}

std::string BuildStream(const PackageContent& content) {
    CStringSink sink;
    CArchive archive(sink);
    CVersion header;
    header.m_strCaption = content.header.caption;
    header.m_strText2 = content.header.text2;
    header.m_nValue = static_cast<std::uint8_t>(content.header.value);
    header.m_strText3 = content.header.text3;
    archive.WriteObject(&header);
    archive.WriteCount(static_cast<std::uint32_t>(content.entries.size()));
    for (const PackageEntry& item : content.entries) {
        CObjData entry;
        entry.m_strCaption = item.caption;
        entry.m_lines = item.lines;
        entry.m_nLineCount = static_cast<std::int32_t>(item.lines.size());
        archive.WriteObject(&entry);
    }
    archive.Flush();
    return sink.Data();
}

// Opens the package's data.bin for reading; throws with a message a user can act on.
class MemberReader {
public:
    explicit MemberReader(const std::string& path) {
        if (!m_zip.Open(path))
            throw std::runtime_error(path + ": " + m_zip.LastErrorText());
        m_zip.SetPassword(PackagePassword());
        const int index = m_zip.FindFile(kMemberName);
        if (index < 0)
            throw std::runtime_error(path + ": the package holds no data.bin");
        m_source = m_zip.OpenFile(index);
        if (!m_source)
            throw std::runtime_error(path + ": " + m_zip.LastErrorText());
    }
    IByteSource& Source() { return *m_source; }

private:
    CZipArchive m_zip;
    std::unique_ptr<IByteSource> m_source;
};

nlohmann::json EntryJson(const AbstractObj& object) {
    nlohmann::json json{{"class", std::string(object.GetRuntimeClass()->m_lpszClassName)},
                        {"caption", DisplayText(object.m_strCaption)}};
    if (const auto* entry = dynamic_cast<const CObjData*>(&object)) {
        json["lines"] = nlohmann::json::array();
        for (const std::string& line : entry->m_lines)
            json["lines"].push_back(DisplayText(line));
    }
    return json;
}

void PrintEntry(std::ostream& out, const AbstractObj& object) {
    out << DisplayText(object.m_strCaption) << '\n';
    if (const auto* entry = dynamic_cast<const CObjData*>(&object))
        for (const std::string& line : entry->m_lines)
            out << "    " << DisplayText(line) << '\n';
}

int Create(const Arguments& args, std::ostream& out) {
    if (args.positional.size() != 2)
        throw UsageError("create needs OUTPUT and INPUT");
    const std::string& output = args.positional[0];
    const PackageContent content = ReadPackageSource(args.positional[1]);
    const std::string stream = BuildStream(content);
    std::string error;
    const auto encryption =
        args.encryption == "aes256" ? ZipEncryption::Aes256 : ZipEncryption::ZipCrypto;
    if (!WriteSingleMemberZip(output, kMemberName, stream, PackagePassword(), encryption, &error))
        throw std::runtime_error(output + ": " + error);
    out << "Wrote " << output << " with " << content.entries.size() << " entries.\n";
    return kExitOk;
}

int List(const Arguments& args, std::ostream& out) {
    if (args.positional.size() != 1)
        throw UsageError("list needs PACKAGE");
    const std::string& path = args.positional[0];
    MemberReader reader(path);
    nlohmann::json json;
    try {
        CArchive archive(reader.Source());
        const auto header = archive.ReadObject();
        const auto* version = dynamic_cast<const CVersion*>(header.get());
        if (version == nullptr)
            throw std::runtime_error("the stream does not start with a header");
        const std::uint32_t count = archive.ReadCount();
        json["header"] = {{"caption", DisplayText(version->m_strCaption)},
                          {"text2", DisplayText(version->m_strText2)},
                          {"value", version->m_nValue},
                          {"text3", DisplayText(version->m_strText3)}};
        json["count"] = count;
        if (!args.json) {
            out << "Header: \"" << DisplayText(version->m_strCaption) << "\", \""
                << DisplayText(version->m_strText2) << "\", " << int{version->m_nValue} << ", \""
                << DisplayText(version->m_strText3) << "\"\n"
                << "Entries: " << count << '\n';
        }
        json["entries"] = nlohmann::json::array();
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto object = archive.ReadObject();
            if (args.json) {
                json["entries"].push_back(object ? EntryJson(*object) : nlohmann::json());
            } else {
                out << (i + 1) << ". ";
                if (object)
                    PrintEntry(out, *object);
                else
                    out << "(no object)\n";
            }
        }
    } catch (const CArchiveException& e) {
        throw std::runtime_error(path + ": I/O Error ! (" + e.what() + ")");
    }
    if (args.json)
        out << json.dump(2) << '\n';
    return kExitOk;
}

class StreamMessages : public IMessageSink {
public:
    explicit StreamMessages(std::ostream& err) : m_err(err) {}
    void ShowMessage(const std::string& text) override {
        m_err << text << '\n';
        last = text;
    }
    std::string last;

private:
    std::ostream& m_err;
};

int Next(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 2)
        throw UsageError("next needs PACKAGE and POSITION");
    std::int32_t position = 0;
    try {
        std::size_t used = 0;
        const long long value = std::stoll(args.positional[1], &used);
        if (used != args.positional[1].size() || value < INT32_MIN || value > INT32_MAX)
            throw std::invalid_argument("range");
        position = static_cast<std::int32_t>(value);
    } catch (const std::exception&) {
        throw UsageError("POSITION must be a whole number");
    }
    StreamMessages messages(err);
    CPackageLoader loader(PackagePassword(), messages);
    const LoadOutcome outcome = loader.LoadEntry(args.positional[0], position);
    if (args.json) {
        nlohmann::json json{{"result", outcome.result}, {"position", outcome.position}};
        if (outcome.result == 1)
            json["entry"] = outcome.entry ? EntryJson(*outcome.entry) : nlohmann::json();
        else
            json["message"] = messages.last;
        out << json.dump(2) << '\n';
    } else if (outcome.result == 1) {
        if (outcome.entry)
            PrintEntry(out, *outcome.entry);
        else
            out << "(no entry)\n";
        out << "Next position: " << outcome.position << '\n';
    }
    return outcome.result == 1 ? kExitOk : kExitFailure;
}

int Dump(const Arguments& args, std::ostream& out) {
    if (args.positional.size() != 1)
        throw UsageError("dump needs PACKAGE");
    MemberReader reader(args.positional[0]);
    std::byte buffer[65536];
    while (true) {
        const std::ptrdiff_t got = reader.Source().Read(buffer, sizeof buffer);
        if (got < 0)
            throw std::runtime_error(args.positional[0] + ": " + reader.Source().ErrorText());
        if (got == 0)
            break;
        out.write(reinterpret_cast<const char*>(buffer), got);
    }
    out.flush();
    return kExitOk;
}

}  // namespace

int RunPackTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return kExitUsage;
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return kExitOk;
    }
    try {
        if (command == "create")
            return Create(ParseArguments(args, 1, false, true), out);
        if (command == "list")
            return List(ParseArguments(args, 1, true, false), out);
        if (command == "next")
            return Next(ParseArguments(args, 1, true, false), out, err);
        if (command == "dump")
            return Dump(ParseArguments(args, 1, false, false), out);
        throw UsageError("unknown command " + command);
    } catch (const UsageError& e) {
        err << "tavolix-pack: " << e.what() << "\nTry 'tavolix-pack --help'.\n";
        return kExitUsage;
    } catch (const std::exception& e) {
        err << "tavolix-pack: " << e.what() << '\n';
        return kExitFailure;
    }
}
