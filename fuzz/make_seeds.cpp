// Makes the seed corpora again: object streams for fuzz_archive and whole packages for
// fuzz_package (each package file after one position byte, the form fuzz_package reads).
//   fuzz_make_seeds ARCHIVE_FOLDER PACKAGE_FOLDER   writes the seeds (fuzz/make-seeds runs it)
//   fuzz_make_seeds --stream FILE                   writes a plain three-entry data.bin
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "PackagePassword.h"
#include "StreamFixtures.h"
#include "ZipArchive.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "fuzz_make_seeds: %s\n", what.c_str());
    std::exit(1);
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        Die("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string ThreeEntryStream() {
    return MakeStream(MakeHeader(), {MakeEntry("First", {"one line"}),
                                     MakeEntry("Second", {"a", "b"}), MakeEntry("", {})});
}

struct Member {
    std::string name;
    std::string data;
    bool deflate = true;
    zip_uint16_t encryption = ZIP_EM_TRAD_PKWARE;
};

// An archive of any members, built in memory by libzip, for the forms our writer never makes.
std::string BuildZip(const std::vector<Member>& members) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive =
        buffer != nullptr ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (archive == nullptr)
        Die(zip_error_strerror(&error));
    zip_source_keep(buffer);
    for (const Member& m : members) {
        zip_source_t* data = zip_source_buffer(archive, m.data.data(), m.data.size(), 0);
        const zip_int64_t index =
            data != nullptr ? zip_file_add(archive, m.name.c_str(), data, 0) : -1;
        if (index < 0 ||
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                     m.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9) != 0 ||
            (m.encryption != ZIP_EM_NONE &&
             zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), m.encryption,
                                     kDefaultPackagePassword) != 0)) {
            Die(zip_strerror(archive));
        }
    }
    if (zip_close(archive) != 0)
        Die(zip_strerror(archive));
    std::string bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_open(buffer) != 0 || zip_source_stat(buffer, &st) != 0)
        Die("cannot read the built archive");
    bytes.resize(st.size);
    if (zip_source_read(buffer, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size))
        Die("cannot read the built archive");
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

void Put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A one-member archive in the ZIP64 form no writer uses for so small a member: the stored,
// unencrypted member's sizes and offset in the ZIP64 extra field, the directory in the ZIP64
// end record found through its locator.
std::string Zip64Stored(std::string_view name, std::string_view data) {
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    std::string out;
    Put(out, 0x04034b50, 4);
    Put(out, 45, 2);         // version needed: ZIP64
    Put(out, 0, 2 + 2 + 4);  // flags, stored, time and date
    Put(out, crc, 4);
    Put(out, data.size(), 4);
    Put(out, data.size(), 4);
    Put(out, name.size(), 2);
    Put(out, 0, 2);
    out += name;
    out += data;
    const std::uint64_t centralAt = out.size();
    Put(out, 0x02014b50, 4);
    Put(out, 45, 2);
    Put(out, 45, 2);
    Put(out, 0, 2 + 2 + 4);
    Put(out, crc, 4);
    Put(out, 0xFFFFFFFF, 4);
    Put(out, 0xFFFFFFFF, 4);
    Put(out, name.size(), 2);
    Put(out, 4 + 24, 2);
    Put(out, 0, 2 + 2 + 2 + 4);  // comment, disk, attributes
    Put(out, 0xFFFFFFFF, 4);
    out += name;
    Put(out, 0x0001, 2);
    Put(out, 24, 2);
    Put(out, data.size(), 8);
    Put(out, data.size(), 8);
    Put(out, 0, 8);
    const std::uint64_t centralSize = out.size() - centralAt;
    const std::uint64_t recordAt = out.size();
    Put(out, 0x06064b50, 4);
    Put(out, 44, 8);
    Put(out, 45, 2);
    Put(out, 45, 2);
    Put(out, 0, 4 + 4);
    Put(out, 1, 8);
    Put(out, 1, 8);
    Put(out, centralSize, 8);
    Put(out, centralAt, 8);
    Put(out, 0x07064b50, 4);
    Put(out, 0, 4);
    Put(out, recordAt, 8);
    Put(out, 1, 4);
    Put(out, 0x06054b50, 4);
    Put(out, 0xFFFF, 2);
    Put(out, 0xFFFF, 2);
    Put(out, 0xFFFF, 2);
    Put(out, 0xFFFF, 2);
    Put(out, 0xFFFFFFFF, 4);
    Put(out, 0xFFFFFFFF, 4);
    Put(out, 0, 2);
    return out;
}

// `zip`, which has no comment, with `comment` as its archive comment.
std::string WithComment(std::string zip, std::string_view comment) {
    zip.resize(zip.size() - 2);
    Put(zip, comment.size(), 2);
    return zip + std::string(comment);
}

// A package as our writer makes it, read back as bytes.
std::string WrittenPackage(const fs::path& scratch, std::string_view stream,
                           const std::string& password, ZipEncryption encryption) {
    const fs::path path = scratch / "written.tvx";
    std::string error;
    if (!WriteSingleMemberZip(path.string(), "data.bin", stream, password, encryption, &error))
        Die(error);
    return ReadFile(path);
}

void WriteSeed(const fs::path& folder, const std::string& name, std::int8_t position,
               std::string_view package) {
    WriteFile(folder / name, std::string(1, static_cast<char>(position)) + std::string(package));
}

void WriteArchiveSeeds(const fs::path& folder) {
    // Header "1.0", "", 1, "" as the package tool writes it; the entries follow it.
    const std::string header =
        Hex("FFFF 0000 0800 4356657273696F6E 03 312E30 07 5F454D5054595F 01000000"
            "07 5F454D5054595F");
    const std::string newObjData = Hex("FFFF 0000 0800 434F626A44617461");
    // Count as DWORD after the escape; the second entry names its class by a 32-bit tag.
    WriteFile(folder / "count-escape-and-big-class-tag.bin",
              header + Hex("FFFF 02000000") + newObjData + Hex("01000000 01 41 01 61") +
                  Hex("FF7F 03000080 00000000 01 42"));
    // A null entry, an entry with a negative line count, then one with no lines.
    WriteFile(folder / "null-entry-and-negative-line-count.bin",
              header + Hex("0300 0000") + newObjData + Hex("FFFFFFFF 01 41") +
                  Hex("0380 00000000 01 42"));
    // UTF-16 text after the marker in the WORD and DWORD length forms, with lone surrogates.
    WriteFile(folder / "utf16-long-forms-and-lone-surrogates.bin",
              header + Hex("0100") + newObjData + Hex("02000000 FFFEFF FF0300 4100 00D8 4200") +
                  Hex("FFFEFF FFFF 02000000 00DC 3DD8") + Hex("FFFEFF 01 E900"));
    // Class descriptions the reader refuses, and references it cannot follow.
    WriteFile(folder / "unknown-class-name.bin", header + Hex("0100 FFFF 0000 0400 43466F6F"));
    WriteFile(folder / "wrong-schema.bin", header + Hex("0100 FFFF 0100 0800 434F626A44617461"));
    WriteFile(folder / "back-reference.bin", header + Hex("0100 0100"));
    WriteFile(folder / "unknown-class-index.bin", header + Hex("0100 0580"));
    WriteFile(folder / "class-name-longer-than-stream.bin", Hex("FFFF 0000 FFFF 4356"));
}

void WritePackageSeeds(const fs::path& folder, const fs::path& scratch) {
    const std::string stream = ThreeEntryStream();
    const std::string password = kDefaultPackagePassword;
    const std::string zipCrypto =
        WrittenPackage(scratch, stream, password, ZipEncryption::ZipCrypto);
    WriteSeed(folder, "zipcrypto-three-entries.bin", 1, zipCrypto);
    WriteSeed(folder, "aes256-three-entries.bin", 2,
              WrittenPackage(scratch, stream, password, ZipEncryption::Aes256));
    WriteSeed(folder, "unencrypted-three-entries.bin", 0,
              WrittenPackage(scratch, stream, "", ZipEncryption::ZipCrypto));
    WriteSeed(folder, "zipcrypto-negative-position.bin", -1, zipCrypto);
    WriteSeed(folder, "zipcrypto-truncated.bin", 0,
              std::string_view(zipCrypto).substr(0, zipCrypto.size() / 2));
    WriteSeed(folder, "zipcrypto-stored.bin", 0,
              BuildZip({{"data.bin", stream, false, ZIP_EM_TRAD_PKWARE}}));
    WriteSeed(folder, "aes256-stored.bin", 1,
              BuildZip({{"data.bin", stream, false, ZIP_EM_AES_256}}));
    WriteSeed(folder, "zipcrypto-empty-member.bin", 0,
              BuildZip({{"data.bin", "", true, ZIP_EM_TRAD_PKWARE}}));
    WriteSeed(folder, "member-in-sub-folder.bin", 0,
              BuildZip({{"sub/data.bin", stream, true, ZIP_EM_TRAD_PKWARE}}));
    WriteSeed(folder, "two-members.bin", 2,
              BuildZip({{"readme.txt", "not a stream", true, ZIP_EM_NONE},
                        {"data.bin", stream, true, ZIP_EM_TRAD_PKWARE}}));
    WriteSeed(folder, "zip64-stored-plain.bin", 1, Zip64Stored("data.bin", stream));
    // Longer than the reader's first look for the end record.
    WriteSeed(folder, "zipcrypto-long-comment.bin", 0,
              WithComment(zipCrypto, std::string(1500, '#')));
    WriteSeed(folder, "header-only.bin", 0,
              BuildZip({{"data.bin", MakeStream(MakeHeader(), {}), true, ZIP_EM_TRAD_PKWARE}}));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--stream") {
        WriteFile(argv[2], ThreeEntryStream());
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ARCHIVE_FOLDER PACKAGE_FOLDER | --stream FILE\n", argv[0]);
        return 2;
    }
    const fs::path archiveFolder = argv[1];
    const fs::path packageFolder = argv[2];
    fs::create_directories(archiveFolder);
    fs::create_directories(packageFolder);
    const fs::path scratch =
        fs::temp_directory_path() / ("tavolix-seeds-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    WriteArchiveSeeds(archiveFolder);
    WritePackageSeeds(packageFolder, scratch);
    fs::remove_all(scratch);
    return 0;
}
