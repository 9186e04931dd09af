/*
 * Adds the members one by one to a libzip archive, which is written out on closing, and gives up
 * at the first member that fails.
 */
#include "support/ZipFixtures.h"

#include <zip.h>

#include <sys/stat.h>

namespace sonavel::testsupport {

bool writeZip(const std::string& path, const std::vector<ZipMember>& members) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const ZipMember& member : members) {
        // The final 0 leaves the buffer with the caller; libzip reads it in zip_close, so
        // `members` must stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, member.data.data(), member.data.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, member.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        // The archive owns a source only once it has been added.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (member.symlink)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    return zip_close(archive) == 0;
}

} // namespace sonavel::testsupport
