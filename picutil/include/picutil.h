/* picutil: GIF to Targa conversion, FMF to TIFF copy, desktop and file helpers.
 *
 * Plain C exports so that any program can bind them by name. Paths are NUL-terminated byte strings as the
 * file system takes them (UTF-8 on a normal Linux system). Every export is safe to call from any thread;
 * the GIF converter keeps its state per call. */
#ifndef PICUTIL_H
#define PICUTIL_H

#include <stdint.h>

#if defined(PICUTIL_BUILD)
#define PICUTIL_API __attribute__((visibility("default")))
#else
#define PICUTIL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Converts the GIF file gifPath into an uncompressed 24-bit Targa file at tgaPath (replaced if present).
 * Returns -1 when the GIF file cannot be opened, else 0. A file that is not a GIF, or one that is truncated,
 * damaged or too large, leaves no file at tgaPath; callers test whether it exists. */
PICUTIL_API int GifToTarga(const char* gifPath, const char* tgaPath);

/* Copies an FMF file to newPath (replacing it) and turns the copy into a TIFF file by writing "II" over
 * its first two bytes. Returns 0, or -1 when the copy or the reopening fails (a copy made stays). */
PICUTIL_API int FMF2TIFF(const char* sourcePath, const char* newPath);

/* Desktop icon spacing, where the desktop has a setting for it: remember the current spacing, set it to
 * the gaps plus 32 pixels each, and set it back to what was remembered. All return 0. */
PICUTIL_API int SaveIconSpacing(void);
PICUTIL_API int SetIconSpacing(int32_t horizontalGap, int32_t verticalGap);
PICUTIL_API int RestoreIconSpacing(void);

/* Gives the X11 window `window` the new parent `parent` (0: the root window) and shows it.
 * Does nothing without an X display or with a window that does not exist. Returns 0. */
PICUTIL_API int SetWndParent(unsigned long window, unsigned long parent);

/* Makes the image file the desktop wallpaper, where the desktop has a setting for it. Returns 0. */
PICUTIL_API int SetDesktopWallPaper(const char* bitmapPath);

/* Size of the file in bytes; 0 when it cannot be opened (as for an empty file). */
PICUTIL_API int64_t pcuGetFileSize(const char* path);

#ifdef __cplusplus
}
#endif

#endif /* PICUTIL_H */
