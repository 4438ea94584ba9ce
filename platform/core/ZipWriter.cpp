// The one-member package writer: the archive built in memory, then put in place atomically.
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ZipArchive.h"

namespace {

// Returns false in every case, so a failing caller can set the text and leave in one statement. A
// null `error` drops the text.
bool SetError(std::string* error, std::string text) {
    if (error != nullptr)
        *error = std::move(text);
    return false;
}

// Copies the text into a string because libzip's pointer belongs to `error` and goes away with
// zip_error_fini, which the callers run next.
std::string ZipErrorString(zip_error_t* error) {
    return zip_error_strerror(error);
}

// Builds the whole archive in memory; packages are small, and this keeps libzip's own
// temporary files out of the picture.
bool BuildArchive(std::string_view name, std::string_view data, const std::string& password,
                  ZipEncryption encryption, ZipCompression compression,
                  std::vector<unsigned char>* out, std::string* error) {
    zip_error_t zerror;
    zip_error_init(&zerror);
    // An empty growable buffer source: zip_close writes the finished archive into it, and the code
    // below reads it back from there.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    if (buffer == nullptr) {
        SetError(error, ZipErrorString(&zerror));
        zip_error_fini(&zerror);
        return false;
    }
    // On success the archive takes over the reference to `buffer`; on failure it stays with this
    // function, hence the zip_source_free in the branch below.
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerror);
    if (archive == nullptr) {
        SetError(error, ZipErrorString(&zerror));
        zip_error_fini(&zerror);
        zip_source_free(buffer);
        return false;
    }
    zip_error_fini(&zerror);
    zip_source_keep(buffer);  // survives zip_close, which writes into it

    // Usable only once zip_source_keep has run: zip_discard drops the archive's reference to
    // `buffer`, and zip_source_free the extra one. The message is copied first because it belongs
    // to `za`.
    auto failArchive = [&](zip_t* za) {
        SetError(error, zip_strerror(za));
        zip_discard(za);
        zip_source_free(buffer);
        return false;
    };

    const std::string memberName(name);
    // The 0 leaves ownership of the bytes with the caller. libzip does not copy them and reads
    // them during zip_close, so `data` must stay valid until then.
    zip_source_t* member = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (member == nullptr)
        return failArchive(archive);
    const zip_int64_t index =
        zip_file_add(archive, memberName.c_str(), member, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
    // zip_file_add takes over `member` only when it succeeds, so a failed add has to free it here.
    if (index < 0) {
        zip_source_free(member);
        return failArchive(archive);
    }
    const auto uindex = static_cast<zip_uint64_t>(index);
    const zip_int32_t compressionMethod =
        compression == ZipCompression::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(archive, uindex, compressionMethod, 9) != 0) {
        return failArchive(archive);
    }
    const zip_uint16_t method =
        encryption == ZipEncryption::Aes256 ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE;
    // An empty password leaves the member unencrypted, whatever `encryption` says.
    if (!password.empty() &&
        zip_file_set_encryption(archive, uindex, method, password.c_str()) != 0) {
        return failArchive(archive);
    }
    // Compression and encryption happen here. A failed zip_close leaves the archive open, so it
    // still has to be discarded.
    if (zip_close(archive) != 0)
        return failArchive(archive);

    bool ok = false;
    if (zip_source_open(buffer) == 0) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0) {
            out->resize(st.size);
            // A short read counts as failure, so a truncated archive is never reported as built.
            ok = zip_source_read(buffer, out->data(), st.size) == static_cast<zip_int64_t>(st.size);
        }
        if (!ok)
            SetError(error, ZipErrorString(zip_source_error(buffer)));
        zip_source_close(buffer);
    } else {
        SetError(error, ZipErrorString(zip_source_error(buffer)));
    }
    zip_source_free(buffer);
    return ok;
}

// write may accept only part of the data: if it takes 4 of 10 bytes, the loop goes on with the 6
// from `data + 4`. A call interrupted by a signal is repeated.
bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool WriteSingleMemberZip(const std::string& path, std::string_view name, std::string_view data,
                          const std::string& password, ZipEncryption encryption,
                          std::string* error, ZipCompression compression) {
    // The name reaches libzip as a C string, so one with an embedded NUL would be cut there:
    // "a\0b" would be stored as "a".
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return SetError(error, "invalid member name");
    }
    // The archive is complete before the disk is touched, so a build failure leaves an existing
    // file at `path` as it was.
    std::vector<unsigned char> bytes;
    if (!BuildArchive(name, data, password, encryption, compression, &bytes, error))
        return false;

    // A sibling file in the same folder, so the rename below is atomic.
    const std::filesystem::path target(path);
    // A bare file name has no parent: "out.zip" gives the folder "." and a temporary such as
    // "./.out.zip.123.tmp".
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::random_device random;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = (folder / ("." + target.filename().string() + "." +
                               std::to_string(random() % 1000000000u) + ".tmp"))
                        .string();
        // O_EXCL refuses a name already present, so no other file is overwritten. Only that clash
        // draws another number; other errors end the loop.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return SetError(error, "cannot create a file beside " + path + ": " + std::strerror(errno));

    // The data is flushed before the rename, so that after a crash `path` does not name a file
    // whose contents never reached the disk.
    const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Saved at once because close may change errno. close runs even after a failed write, so the
    // descriptor is not leaked.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        return SetError(error, "cannot write " + temporary + ": " +
                                   std::strerror(written ? errno : writeErrno));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        // Saved before unlink, which may overwrite errno.
        const int renameErrno = errno;
        ::unlink(temporary.c_str());
        return SetError(error, "cannot replace " + path + ": " + std::strerror(renameErrno));
    }
    // The rename itself must reach the disk too.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failure to open or sync the folder is not reported: the new file is already in place under
    // `path`.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}
