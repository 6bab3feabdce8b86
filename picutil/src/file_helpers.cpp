// FMF2TIFF and pcuGetFileSize.
#include "picutil.h"

#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" PICUTIL_API int FMF2TIFF(const char* sourcePath, const char* newPath) {
    if (!sourcePath || !newPath)
        return -1;
    std::error_code ec;
    // Refuses to copy a file onto itself, which would truncate the source before reading it.
    std::filesystem::copy_file(sourcePath, newPath, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        return -1;
    std::FILE* f = std::fopen(newPath, "r+b");
    if (!f)
        return -1;
    // An FMF file is a little-endian TIFF file whose byte-order mark was overwritten.
    const bool written = std::fwrite("II", 1, 2, f) == 2;
    return std::fclose(f) == 0 && written ? 0 : -1;
}

extern "C" PICUTIL_API int64_t pcuGetFileSize(const char* path) {
    if (!path)
        return 0;
    // Non-blocking, so that a FIFO of that name does not hang the caller in open().
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return 0;
    struct stat st {};
    off_t size = 0;
    if (::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode))
        size = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    return size > 0 ? int64_t(size) : 0;
}
