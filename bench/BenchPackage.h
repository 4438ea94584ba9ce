// The packages the benchmarks load: a header "1.0" and generated entries, ZipCrypto with the
// default password, as the package tool writes them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "MemoryStream.h"
#include "ObjArchive.h"
#include "ObjData.h"
#include "PackagePassword.h"
#include "Version.h"
#include "ZipArchive.h"

// Writes `count` entries, entry i made by `makeEntry(i)`, to a package at `path`. False with
// `error` set when it cannot be written.
inline bool WriteBenchPackage(const std::string& path, std::size_t count,
                              const std::function<CObjData(std::size_t)>& makeEntry,
                              std::string* error) {
    CStringSink sink;
    CArchive archive(sink);
    CVersion header;
    header.m_strCaption = "1.0";
    header.m_nValue = 1;
    archive.WriteObject(&header);
    archive.WriteCount(static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        CObjData entry = makeEntry(i);
        entry.m_nLineCount = static_cast<std::int32_t>(entry.m_lines.size());
        archive.WriteObject(&entry);
    }
    archive.Flush();
    return WriteSingleMemberZip(path, "data.bin", sink.Data(), std::string(kDefaultPackagePassword),
                                ZipEncryption::ZipCrypto, error);
}
