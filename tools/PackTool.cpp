// tavolix-pack: create, list, next and dump, over the same archive and loader as the program.
#include "PackTool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "Limits.h"
#include "ObjArchive.h"
#include "ObjData.h"
#include "PackageContent.h"
#include "PackageLoader.h"
#include "ProfileStore.h"
#include "Settings.h"
#include "Text.h"
#include "Version.h"
#include "ZipArchive.h"

#ifndef TAVOLIX_PACK_VERSION
#define TAVOLIX_PACK_VERSION "unknown"
#endif

namespace {

// Parses a command line, runs one package command and turns the outcome into an exit status.
// RunPackTool is the outer frame: it calls Run, which finds the command in the table, has
// ParseArguments check the rest and hands the result to Create, List, Next or Dump. Failures
// travel as exceptions: UsageError means a wrong command line, any other std::exception a command
// that failed. List and Dump read through PackageFile, which turns - into a temporary copy, while
// Next goes through CPackageLoader. Create builds its whole stream in memory before it writes an
// archive.
constexpr const char* kMemberName = "data.bin";
// Takes the place of the path in messages when the argument was -.
constexpr const char* kStdinName = "standard input";

// Thrown for a mistake in the command line; RunPackTool adds a hint to --help and returns
// kExitUsage. As it derives from std::runtime_error, its handler has to stay ahead of the one for
// std::exception, or usage errors would exit with 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What one command takes: its positional arguments and the options it knows.
struct Command {
    const char* name;
    // In the order they are expected. Their number is also the exact number of operands
    // ParseArguments asks for, and the names appear in the synopsis and in the message about a
    // missing one.
    std::vector<const char*> operands;
    // Whether the command knows --json; for the others it is an unknown option.
    bool json = false;
    bool create = false;  // --format, --encryption, --allow-empty
    const char* summary = "";
    std::string help;
};

// The two limits come from PackageLimits, so the help keeps in step with CheckPackageLimits. The 7
// for an empty text is written out, whereas the check computes it with StoredTextBytes.
std::string CreateHelp() {
    return "Makes the package OUTPUT from INPUT. An entry Tavolix could not show is\n"
           "refused, naming the entry: more than " +
           std::to_string(PackageLimits::kMaxEntryLines) + " lines, or more than " +
           std::to_string(PackageLimits::kMaxRecordTextBytes) +
           " bytes of\n"
           "text in its caption and lines together (an empty text counts 7). Nothing is\n"
           "written then.\n"
           "\n"
           "  INPUT   .json ({\"header\": {...}, \"entries\": [{\"caption\": \"...\", \"lines\":\n"
           "          [\"...\"]}]}), .txt (entries separated by blank lines, the first line of\n"
           "          each its caption; lines end in LF, CRLF or CR) or .tsv (one entry a row:\n"
           "          caption, then lines, tab-separated); a fortune file with --format\n"
           "          fortune; - reads standard input, which then needs --format\n"
           "  OUTPUT  the package, named *.tvx for Tavolix to read it; it appears complete or\n"
           "          not at all. - writes the package to standard output (the summary goes\n"
           "          to standard error then). OUTPUT may not be INPUT, also not through a\n"
           "          link.\n"
           "\n"
           "  --format json|txt|tsv|fortune  read INPUT so, whatever its name\n"
           "  --encryption zipcrypto|aes256  zipcrypto (the default) is read by every ZIP tool\n"
           "  --allow-empty                  make a package of an input without entries\n"
           "                                 (refused otherwise)\n"
           "\n"
           "A fortune file (as the fortune program reads it, such as those in\n"
           "/usr/share/games/fortunes) holds cookies separated by lines of a single %;\n"
           "lines starting with %% are comments. Each cookie becomes an entry: its first\n"
           "line the caption (a short first sentence of a longer line, or the line cut at\n"
           "a word and continued below), its other lines the lines, as written, the\n"
           "attribution too. Cookies without text are skipped.\n";
}

const std::vector<Command>& Commands() {
    // Built on the first call and kept to the end of the program, so the pointers FindCommand
    // gives out stay valid. The designated initialisers have to follow the order of the fields in
    // Command. A new command needs an entry here and its own branch in Run, where whatever is left
    // over goes to Dump.
    static const std::vector<Command> commands{
        {.name = "create",
         .operands = {"OUTPUT", "INPUT"},
         .create = true,
         .summary = "make a package from a .json, .txt, .tsv or fortune input",
         .help = CreateHelp()},
        {.name = "list",
         .operands = {"PACKAGE"},
         .json = true,
         .summary = "show the header, the count and every entry",
         .help = "Shows the header, the count and every entry of PACKAGE; - reads the package\n"
                 "from standard input.\n"
                 "\n"
                 "  --json  as one JSON object\n"},
        {.name = "next",
         .operands = {"PACKAGE", "POSITION"},
         .json = true,
         .summary = "load the entry at POSITION exactly as Tavolix does",
         .help = "Loads the entry at POSITION of the package file exactly as Tavolix does and\n"
                 "shows it with the position that follows. A load that fails prints Tavolix's\n"
                 "message on standard error and exits with 1.\n"
                 "\n"
                 "  --json  as one JSON object: result, position, and the entry or the message\n"},
        {.name = "dump",
         .operands = {"PACKAGE"},
         .summary = "write the decrypted stream (data.bin) to standard output",
         .help = "Writes the decrypted stream (data.bin) of PACKAGE to standard output; - reads\n"
                 "the package from standard input.\n"},
    };
    return commands;
}

// Derived from the table, so usage and behaviour agree: next becomes "tavolix-pack next PACKAGE
// POSITION [--json]".
std::string Synopsis(const Command& command) {
    std::string text = std::string("tavolix-pack ") + command.name;
    for (const char* operand : command.operands)
        text += std::string(" ") + operand;
    if (command.create)
        text += " [OPTION...]";
    if (command.json)
        text += " [--json]";
    return text;
}

std::string Usage() {
    std::string text =
        "Usage: tavolix-pack COMMAND ...\n"
        "Makes and inspects Tavolix content packages (*.tvx).\n"
        "\n"
        "Commands:\n";
    // Synopsis starts with the program's name, which would only be noise in the list; the first 13
    // characters are cut off, so the text here has to match the prefix there.
    for (const Command& command : Commands())
        text += "  " + Synopsis(command).substr(std::string("tavolix-pack ").size()) +
                "\n        " + command.summary + '\n';
    text +=
        "\n"
        "'tavolix-pack COMMAND --help' tells more of each; --version shows the version.\n"
        "A file argument of - is standard input (standard output for create's OUTPUT).\n"
        "\n"
        "The package password is the setting PackagePassword in section [Main] of\n"
        "$XDG_CONFIG_HOME/tavolix/tavolix.ini (default ~/.config/tavolix/tavolix.ini).\n"
        "Exit status: 0 on success, 1 when the command failed (also when its output could\n"
        "not be written), 2 on a usage error.\n";
    return text;
}

std::string CommandHelp(const Command& command) {
    return "Usage: " + Synopsis(command) + "\n" + command.help;
}

// Compares the exact name, case included; null means unknown, and the caller words the error.
const Command* FindCommand(const std::string& name) {
    for (const Command& command : Commands())
        if (name == command.name)
            return &command;
    return nullptr;
}

// Parsed command line: the operands and the options given.
struct Arguments {
    std::vector<std::string> operands;
    bool help = false;
    bool json = false;
    bool allowEmpty = false;
    // ParseArguments lets only zipcrypto and aes256 in, which is why Create can take everything
    // but aes256 as ZipCrypto.
    std::string encryption = "zipcrypto";
    // Empty unless --format was given; Create then goes by the extension of INPUT.
    std::optional<SourceFormat> format;
};

// Sorts the arguments into operands and options, which may be mixed; a repeated option replaces
// the earlier value. Operands are counted last and not at all with --help, so `next --help` works
// without PACKAGE and POSITION. An unknown option is still an error beside --help.
Arguments ParseArguments(const Command& command, const std::vector<std::string>& args) {
    Arguments parsed;
    // Set by the first --, after which everything is an operand, so a file called --json can be
    // named. A second -- is an operand itself.
    bool optionsEnd = false;
    // `--name value` or `--name=value`.
    const auto value = [&](std::size_t& i,
                           const std::string& option) -> std::optional<std::string> {
        const std::string& arg = args[i];
        if (arg == option) {
            // Moves the caller's index onto the value, and the loop's own step then passes it.
            // With `create --format` the index goes from 1 to 2, which is the size, so the value
            // is missing. The next argument is taken whatever it looks like.
            if (++i == args.size())
                throw UsageError(option + " needs a value");
            return args[i];
        }
        // The = belongs to the prefix, so --formats=txt does not match. `--format=` yields an
        // empty value, which the check of the names refuses.
        if (arg.starts_with(option + "="))
            return arg.substr(option.size() + 1);
        // Not this option; the caller goes on to the next one it knows.
        return std::nullopt;
    };
    // args[0] is the command's name, which Run has already looked up.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Other arguments starting with one dash are operands: "-" and negative positions.
        if (optionsEnd || !arg.starts_with("--") || arg == "--") {
            // -h is handled here rather than with --help because its single dash brings it into
            // this branch.
            if (!optionsEnd && arg == "--")
                optionsEnd = true;
            else if (!optionsEnd && arg == "-h")
                parsed.help = true;
            else
                parsed.operands.push_back(arg);
            continue;
        }
        if (arg == "--help") {
            parsed.help = true;
        } else if (command.json && arg == "--json") {
            parsed.json = true;
        } else if (command.create && arg == "--allow-empty") {
            parsed.allowEmpty = true;
        } else if (const auto encryption =
                       command.create ? value(i, "--encryption") : std::nullopt) {
            // Checked while parsing, so a wrong name is a usage error and no input has been read
            // yet.
            if (*encryption != "zipcrypto" && *encryption != "aes256")
                throw UsageError("--encryption must be zipcrypto or aes256");
            parsed.encryption = *encryption;
        } else if (const auto format = command.create ? value(i, "--format") : std::nullopt) {
            // An unknown name gives an empty optional, which would look as if --format had not
            // been given; the throw below keeps Create from quietly falling back to the extension.
            parsed.format = SourceFormatNamed(*format);
            if (!parsed.format)
                throw UsageError("--format must be json, txt, tsv or fortune");
        } else {
            throw UsageError(std::string(command.name) + ": unknown option " + arg);
        }
    }
    if (parsed.help)
        return parsed;
    const std::vector<const char*>& wanted = command.operands;
    // The number of operands given is the index of the first one missing: `next a.tvx` has one,
    // and wanted[1] is POSITION.
    if (parsed.operands.size() < wanted.size())
        throw UsageError(std::string(command.name) + ": missing " + wanted[parsed.operands.size()]);
    // Names the first surplus operand: `list a b` complains of 'b' and says that it takes only 1
    // argument.
    if (parsed.operands.size() > wanted.size())
        throw UsageError(std::string(command.name) + ": unexpected argument '" +
                         parsed.operands[wanted.size()] + "' (it takes only " +
                         std::to_string(wanted.size()) +
                         (wanted.size() == 1 ? " argument)" : " arguments)"));
    return parsed;
}

// The password Tavolix would use; settings it cannot read fail the command, since a default
// put in their place might not be the one they hold.
std::string PackagePassword() {
    CProfileStore store;
    std::string password = settings::PackagePassword(store);
    // Asked after the password has been fetched, so that a failure of that very read is seen too;
    // the password is then dropped.
    if (const std::optional<CProfileStore::Failure> failure = store.TakeFailure())
        throw std::runtime_error(failure->text);
    return password;
}

std::string SystemError(int error) {
    // The returned string is a copy, since strerror may reuse its buffer on the next call.
    return std::strerror(error);
}

// A file of our own in the temporary folder, removed with this object.
class CTemporaryFile {
public:
    CTemporaryFile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavolix-pack-XXXXXX").string();
        // mkstemp writes the name it chose over the six X, hence the mutable buffer, and creates
        // the file for its owner only.
        m_fd = ::mkstemp(pattern.data());
        // A throw from the constructor means the destructor will not run, which is fine as no file
        // exists then.
        if (m_fd < 0)
            throw std::runtime_error("cannot create a temporary file in " +
                                     std::filesystem::temp_directory_path().string() + ": " +
                                     SystemError(errno));
        m_path = pattern;
    }
    // Removes by path, not by descriptor: Create passes only the path on, and whatever stands
    // there at the end is what has to go.
    ~CTemporaryFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    // A copy would close the same descriptor twice and remove the file while the other object
    // still names it.
    CTemporaryFile(const CTemporaryFile&) = delete;
    CTemporaryFile& operator=(const CTemporaryFile&) = delete;

    const std::string& Path() const { return m_path; }

    // Everything `in` holds, into the file.
    void Fill(std::istream& in) {
        char buffer[65536];
        // The last block normally comes up short, and read then reports failure although bytes
        // arrived, so gcount is asked as well. An input of 70000 bytes makes one block of 65536
        // and one of 4464.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            const char* data = buffer;
            std::size_t left = static_cast<std::size_t>(in.gcount());
            while (left > 0) {
                // write may take fewer bytes than it was offered; the loop goes on with the rest.
                const ssize_t put = ::write(m_fd, data, left);
                if (put < 0 && errno == EINTR)
                    continue;
                if (put < 0)
                    throw std::runtime_error("cannot write " + m_path + ": " + SystemError(errno));
                data += put;
                left -= static_cast<std::size_t>(put);
            }
        }
        // The end of the input sets eofbit and failbit, which is normal here, so only badbit is
        // tested.
        if (in.bad())
            throw std::runtime_error(std::string("cannot read ") + kStdinName);
    }

private:
    int m_fd = -1;
    std::string m_path;
};

std::string ReadAll(std::istream& in) {
    // Iterating over the stream buffer skips no whitespace, so CR, LF and tabs reach the parsers
    // unchanged.
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw std::runtime_error(std::string("cannot read ") + kStdinName);
    return text;
}

// The file behind a path, or behind a standard stream for "-"; none when it cannot be found.
std::optional<struct stat> FileIdentity(const std::string& path, int standardFd) {
    struct stat info {};
    // stat follows links, so two names for one file give the same device and inode. For - the
    // descriptor is asked, which also finds a file the shell has redirected.
    if ((path == "-" ? ::fstat(standardFd, &info) : ::stat(path.c_str(), &info)) != 0)
        return std::nullopt;
    return info;
}

// Refuses a package that cannot even be opened, with the system's reason; a FIFO named like
// a package neither blocks here nor later (the archive layer refuses it).
void RequireReadable(const std::string& path) {
    // O_NONBLOCK makes the open of a FIFO without a writer return at once. The descriptor serves
    // only these checks; the archive is opened again by its path.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path + ": " + SystemError(errno));
    struct stat info {};
    // A folder can be opened for reading, so its type has to be asked for. When fstat fails, the
    // path counts as no folder and the archive layer decides.
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    ::close(fd);
    if (folder)
        throw std::runtime_error(path + " is a folder, not a package");
}

// A stream keeps only state bits, so the reason comes from its buffer, if that is a
// CFdOutputBuffer that has recorded an errno. With any other buffer the message stays general.
std::string OutputError(const std::ostream& out) {
    if (const auto* buffer = dynamic_cast<const CFdOutputBuffer*>(out.rdbuf());
        buffer != nullptr && buffer->Error() != 0)
        return "cannot write standard output: " + SystemError(buffer->Error());
    return "cannot write standard output";
}

// Opens the package's data.bin for reading; throws with a message a user can act on. `name`
// is what messages call the package.
class MemberReader {
public:
    // The archive is opened before the settings are read, so a package that cannot be opened is
    // reported ahead of settings that cannot. The password has to be set before OpenFile, which
    // hands out the decrypted bytes.
    MemberReader(const std::string& path, const std::string& name) {
        if (!m_zip.Open(path))
            throw std::runtime_error(name + ": " + m_zip.LastErrorText());
        m_zip.SetPassword(PackagePassword());
        const int index = m_zip.FindFile(kMemberName);
        if (index < 0)
            throw std::runtime_error(name + ": the package holds no data.bin");
        m_source = m_zip.OpenFile(index);
        if (!m_source)
            throw std::runtime_error(name + ": " + m_zip.LastErrorText());
    }
    // Never null here: the constructor throws rather than leave an object without a source.
    IByteSource& Source() { return *m_source; }

private:
    // Declared before m_source and so destroyed after it, since the source was opened from this
    // archive.
    CZipArchive m_zip;
    std::unique_ptr<IByteSource> m_source;
};

// A package argument as a readable file: "-" is standard input, copied to a temporary file
// because a ZIP archive is read from its end.
class PackageFile {
public:
    PackageFile(const std::string& argument, std::istream& in) : m_name(argument) {
        if (argument == "-") {
            // Built in place, because a CTemporaryFile cannot be copied; for a named file the
            // optional stays empty.
            m_copy.emplace();
            m_copy->Fill(in);
            // Messages should speak of standard input, not of a temporary path the user never
            // gave.
            m_name = kStdinName;
        } else {
            RequireReadable(argument);
        }
        // Comes last because the reader opens the file by path and needs the copy to be complete.
        // Fill writes straight to the descriptor, so nothing is left in a buffer of this process.
        m_reader.emplace(m_copy ? m_copy->Path() : argument, m_name);
    }
    IByteSource& Source() { return m_reader->Source(); }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    // Has to stand before m_reader: members are destroyed in reverse order, so the archive is let
    // go before its file is removed.
    std::optional<CTemporaryFile> m_copy;
    std::optional<MemberReader> m_reader;
};

// "lines" is there only for a CObjData; an object of another class shows just its class and
// caption.
nlohmann::json EntryJson(const AbstractObj& object) {
    nlohmann::json json{{"class", std::string(object.GetRuntimeClass()->m_lpszClassName)},
                        {"caption", DisplayText(object.m_strCaption)}};
    if (const auto* entry = dynamic_cast<const CObjData*>(&object)) {
        // Set before the loop, so an entry without lines shows an empty array rather than no key.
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

// Knows just the two spellings: a.Tvx does not count and brings the note in Create.
bool HasPackageExtension(const std::string& path) {
    return path.ends_with(".tvx") || path.ends_with(".TVX");
}

// Every refusal, from the format to the limits and the password, comes before
// WriteSingleMemberZip, so a bad input leaves an existing OUTPUT as it was.
int Create(const Arguments& args, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::string& output = args.operands[0];
    const std::string& input = args.operands[1];
    const bool fromStdin = input == "-";
    const bool toStdout = output == "-";
    const std::string inputName = fromStdin ? kStdinName : input;

    // An explicit --format wins over the extension. For - there is no extension, so the result is
    // empty without it.
    const std::optional<SourceFormat> format =
        args.format ? args.format : SourceFormatOfPath(input);
    if (!format && fromStdin)
        throw UsageError("create: reading standard input needs --format json, txt, tsv or fortune");
    if (!format)
        throw std::runtime_error(input +
                                 ": unknown input type (use .json, .txt or .tsv, or --format; a "
                                 "fortune file needs --format fortune)");

    // Writing the package over its own input would replace the user's text with a ZIP.
    const auto inputFile = FileIdentity(input, STDIN_FILENO);
    // Usually none, as OUTPUT mostly does not exist yet; the comparison below is then skipped.
    const auto outputFile = FileIdentity(output, STDOUT_FILENO);
    // Device and inode together identify a file, whatever path led to it. Only regular files
    // count, so a terminal or /dev/null may be both ends.
    if (inputFile && outputFile && S_ISREG(inputFile->st_mode) &&
        inputFile->st_dev == outputFile->st_dev && inputFile->st_ino == outputFile->st_ino)
        throw std::runtime_error(
            (toStdout ? std::string("standard output") : output) + " and " + inputName +
            " are the same file: refusing to write the package over its input");

    const std::string text = fromStdin ? ReadAll(in) : ReadSourceFile(input);
    const PackageContent content = ParsePackageSource(text, *format, inputName);
    // Has to come before BuildPackageStream, which writes the count and the texts without looking
    // at their size.
    CheckPackageLimits(content, inputName);
    if (content.entries.empty() && !args.allowEmpty)
        throw std::runtime_error(inputName +
                                 " holds no entries (--allow-empty makes an empty package)");

    const std::string stream = BuildPackageStream(content);
    const auto encryption =
        args.encryption == "aes256" ? ZipEncryption::Aes256 : ZipEncryption::ZipCrypto;
    // WriteSingleMemberZip takes a path, so for - the archive is first made in a temporary file.
    // Standard output gets nothing unless that worked, and the file lives until the function
    // returns, after it has been read back.
    std::optional<CTemporaryFile> staging;
    if (toStdout)
        staging.emplace();
    const std::string target = toStdout ? staging->Path() : output;
    std::string error;
    if (!WriteSingleMemberZip(target, kMemberName, stream, PackagePassword(), encryption, &error))
        throw std::runtime_error((toStdout ? std::string("standard output") : output) + ": " +
                                 error);
    if (toStdout) {
        // ReadSourceFile returns raw bytes and so serves for a ZIP too. The summary goes to err,
        // since on out it would become part of the package.
        out << ReadSourceFile(target);
        err << "Wrote a package with " << content.entries.size() << " entries.\n";
        return kExitOk;
    }
    out << "Wrote " << output << " with " << content.entries.size() << " entries.\n";
    // Only a note: the package has been written and the exit status stays 0.
    if (!HasPackageExtension(output))
        err << "tavolix-pack: note: Tavolix reads only packages named *.tvx or *.TVX\n";
    return kExitOk;
}

// Text is printed entry by entry, JSON collected and printed at the end. When the stream breaks
// off midway, the text output holds the entries before the break, while JSON mode prints nothing.
int List(const Arguments& args, std::istream& in, std::ostream& out) {
    PackageFile package(args.operands[0], in);
    nlohmann::json json;
    try {
        CArchive archive(package.Source());
        const auto header = archive.ReadObject();
        // The cast gives null both for a null object and for one of another class.
        const auto* version = dynamic_cast<const CVersion*>(header.get());
        if (version == nullptr)
            throw std::runtime_error("the stream does not start with a header");
        // Header, count, entries: the order in which BuildPackageStream writes them.
        const std::uint32_t count = archive.ReadCount();
        json["header"] = {{"caption", DisplayText(version->m_strCaption)},
                          {"text2", DisplayText(version->m_strText2)},
                          {"value", version->m_nValue},
                          {"text3", DisplayText(version->m_strText3)}};
        json["count"] = count;
        if (!args.json) {
            // m_nValue is a byte, which << would print as a character; the int makes it a number.
            out << "Header: \"" << DisplayText(version->m_strCaption) << "\", \""
                << DisplayText(version->m_strText2) << "\", " << int{version->m_nValue} << ", \""
                << DisplayText(version->m_strText3) << "\"\n"
                << "Entries: " << count << '\n';
        }
        json["entries"] = nlohmann::json::array();
        // A failed write turns out false and ends the loop, so a long package is not read on for
        // nothing; RunPackTool reports the failure.
        for (std::uint32_t i = 0; i < count && out; ++i) {
            const auto object = archive.ReadObject();
            if (args.json) {
                // A null object keeps its place as JSON null, so the array still matches the
                // count.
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
        throw std::runtime_error(package.Name() + ": I/O Error ! (" + e.what() + ")");
    }
    if (args.json)
        out << json.dump(2) << '\n';
    return kExitOk;
}

// Passes the loader's messages to err as they come and keeps the latest for the JSON output of
// Next.
class StreamMessages : public IMessageSink {
public:
    explicit StreamMessages(std::ostream& err) : m_err(err) {}
    void ShowMessage(const std::string& text) override {
        m_err << text << '\n';
        last = text;
    }
    // Empty until a message has been shown.
    std::string last;

private:
    std::ostream& m_err;
};

int Next(const Arguments& args, std::ostream& out, std::ostream& err) {
    const std::string& path = args.operands[0];
    if (path == "-")
        throw UsageError("next: PACKAGE must be a file, as Tavolix reads it (- is not taken)");
    std::int32_t position = 0;
    try {
        std::size_t used = 0;
        const long long value = std::stoll(args.operands[1], &used);
        // stoll stops at the first character that fits no number, so `12x` gives 12 with 2 of 3
        // characters used and is refused. -1 passes. Text without a number, and values too big
        // even for long long, make stoll throw by itself, and all of them end in the one message
        // below.
        if (used != args.operands[1].size() || value < INT32_MIN || value > INT32_MAX)
            throw std::invalid_argument("range");
        position = static_cast<std::int32_t>(value);
    } catch (const std::exception&) {
        throw UsageError("next: POSITION must be a whole number");
    }
    const auto print = [&](int result, std::int32_t after, const AbstractObj* entry,
                           const std::string& message) {
        // Result 1 carries the entry, any other result the message. In text mode a failure prints
        // nothing here, because the message is already on err.
        if (args.json) {
            nlohmann::json json{{"result", result}, {"position", after}};
            if (result == 1)
                json["entry"] = entry ? EntryJson(*entry) : nlohmann::json();
            else
                json["message"] = message;
            out << json.dump(2) << '\n';
        } else if (result == 1) {
            if (entry)
                PrintEntry(out, *entry);
            else
                out << "(no entry)\n";
            out << "Next position: " << after << '\n';
        }
    };

    // Tavolix reads a package it may not open as a missing one; the tool says why.
    if (const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
        ::close(fd);
    } else if (errno == EACCES || errno == EPERM) {
        const std::string message = "cannot open " + path + ": " + SystemError(errno);
        err << "tavolix-pack: " << message << '\n';
        // A result other than 1 with the position unchanged, so a reader of the JSON gets a
        // message here as after a failed load.
        print(0, position, nullptr, message);
        return kExitFailure;
    }

    // Other failures to open, a missing file among them, come this far too, and the loader words
    // the message.
    StreamMessages messages(err);
    CPackageLoader loader(PackagePassword(), messages);
    const LoadOutcome outcome = loader.LoadEntry(path, position);
    print(outcome.result, outcome.position, outcome.entry.get(), messages.last);
    return outcome.result == 1 ? kExitOk : kExitFailure;
}

int Dump(const Arguments& args, std::istream& in, std::ostream& out) {
    PackageFile package(args.operands[0], in);
    std::byte buffer[65536];
    while (out) {
        const std::ptrdiff_t got = package.Source().Read(buffer, sizeof buffer);
        // Negative is an error, 0 the end. An error may come after blocks have been written, so
        // the exit status, not the output, tells whether a dump is complete.
        if (got < 0)
            throw std::runtime_error(package.Name() + ": " + package.Source().ErrorText());
        if (got == 0)
            break;
        out.write(reinterpret_cast<const char*>(buffer), got);
    }
    return kExitOk;
}

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
    if (args.empty())
        throw UsageError("no command given");
    const std::string& name = args[0];
    // Comes before the table, as these are no commands; `help list` prints the same as `list
    // --help`.
    if (name == "--help" || name == "-h" || name == "help") {
        if (args.size() > 1) {
            const Command* command = FindCommand(args[1]);
            if (command == nullptr || args.size() > 2)
                throw UsageError("help takes one command name: create, list, next or dump");
            out << CommandHelp(*command);
        } else {
            out << Usage();
        }
        return kExitOk;
    }
    if (name == "--version") {
        if (args.size() > 1)
            throw UsageError("unexpected argument '" + args[1] + "' after --version");
        out << "tavolix-pack (Tavolix) " << TAVOLIX_PACK_VERSION << '\n';
        return kExitOk;
    }
    const Command* command = FindCommand(name);
    if (command == nullptr)
        throw UsageError(name.starts_with("-") ? "unknown option " + name
                                               : "unknown command " + name);
    // Gets the arguments with the name still in front, as it starts at index 1.
    const Arguments parsed = ParseArguments(*command, args);
    if (parsed.help) {
        out << CommandHelp(*command);
        return kExitOk;
    }
    if (name == "create")
        return Create(parsed, in, out, err);
    if (name == "list")
        return List(parsed, in, out);
    if (name == "next")
        return Next(parsed, out, err);
    // Only dump is left: FindCommand has refused every name that is not in the table.
    return Dump(parsed, in, out);
}

}  // namespace

// Called when the buffer is full: empties it and stores ch as its first byte. Returning eof makes
// the stream set badbit, which is how a failed write reaches the loops that test out.
int CFdOutputBuffer::overflow(int_type ch) {
    if (!Drain())
        return traits_type::eof();
    // eof in place of a character asks only for the buffer to be emptied.
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    // ch may be eof, which the stream would take for a failure; not_eof swaps it for another
    // value.
    return traits_type::not_eof(ch);
}

int CFdOutputBuffer::sync() {
    // -1 makes flush fail, which RunPackTool checks at the end.
    return Drain() ? 0 : -1;
}

bool CFdOutputBuffer::Drain() {
    const char* data = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    // After a failure nothing more is written, so the output ends at the break instead of going on
    // with a gap.
    while (left > 0 && m_error == 0) {
        const ssize_t put = ::write(m_fd, data, left);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            m_error = errno;
        else {
            data += put;
            left -= static_cast<std::size_t>(put);
        }
    }
    // Done after a failure too: the bytes not written are dropped and the buffer is free again.
    setp(m_buffer, m_buffer + sizeof m_buffer);
    return m_error == 0;
}

int RunPackTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunPackTool(args, std::cin, out, err);
}

int RunPackTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err) {
    int code = kExitOk;
    try {
        code = Run(args, in, out, err);
    } catch (const UsageError& e) {
        // With a known command the hint names it, as in 'tavolix-pack list --help'; otherwise it
        // points to the general help.
        const Command* command = args.empty() ? nullptr : FindCommand(args[0]);
        err << "tavolix-pack: " << e.what() << "\nTry 'tavolix-pack "
            << (command ? std::string(command->name) + " " : std::string()) << "--help'.\n";
        // Skips the flush below, since usage errors are thrown before a command has written to
        // out.
        return kExitUsage;
    } catch (const std::exception& e) {
        err << "tavolix-pack: " << e.what() << '\n';
        // Goes on to the flush, so output printed before the failure still gets out.
        code = kExitFailure;
    }
    // Output that never arrived is a failure, whatever the command made of it.
    if (!out.flush()) {
        err << "tavolix-pack: " << OutputError(out) << '\n';
        return kExitFailure;
    }
    return code;
}
