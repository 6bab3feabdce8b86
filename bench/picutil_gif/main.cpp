// GifToTarga against ImageMagick's convert on the same generated GIF files: megapixels per second of
// decoded frames for both, and their ratio. Usage: picutil_gif_bench <scratch dir> <convert program>
#include "gif_writer.h"
#include "picutil.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

// The process environment is passed to posix_spawn, so convert runs with the benchmark's
// environment.
extern char** environ;

using namespace orvo::test;

namespace {

// The name is used both in the generated file names and in the output table, and megapixels is the
// throughput numerator.
struct FileSet {
    std::string name;
    std::vector<std::string> files;
    double megapixels = 0; // all frames of all files
};

// The frame's pixels come from noisePixels with the given colour count and seed, so equal
// arguments give equal frames.
GifFrame frame(int width, int height, int colours, unsigned seed, bool interlaced) {
    GifFrame f;
    f.width = width;
    f.height = height;
    f.pixels = noisePixels(width, height, colours, seed);
    f.interlaced = interlaced;
    return f;
}

// Mostly white with short black runs, as a scanned text page.
GifFrame scan(int width, int height, unsigned seed) {
    GifFrame f = frame(width, height, 16, seed, false);
    for (auto& p : f.pixels)
        p = p == 0 ? 1 : 0;
    return f;
}

// This writes count files named <name>_<i>.gif and adds up the size of every frame, for example 40
// icons of 32 x 32 give 40,960 pixels, which is about 0.04 megapixels.
FileSet makeSet(const std::string& dir, const std::string& name, int count,
                const std::function<Gif(int)>& make) {
    FileSet set{name, {}, 0};
    for (int i = 0; i < count; ++i) {
        const Gif gif = make(i);
        const std::string path = dir + "/" + name + "_" + std::to_string(i) + ".gif";
        writeFile(path, encodeGif(gif));
        set.files.push_back(path);
        for (const GifFrame& f : gif.frames)
            set.megapixels += double(f.width) * f.height / 1e6;
    }
    return set;
}

// The logical screen size and the global table come from the arguments, and the one frame is moved
// in.
Gif single(int width, int height, int colours, GifFrame f) {
    Gif gif;
    gif.width = width;
    gif.height = height;
    gif.globalTable = testPalette(colours);
    gif.frames.push_back(std::move(f));
    return gif;
}

bool runConvert(const std::string& program, const std::string& gif, const std::string& tga) {
    // argv points into the strings in args, which stay alive until the child is spawned, and it
    // ends with the null pointer posix_spawn requires.
    std::vector<std::string> args{program, gif, tga};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so program must be a path to the executable.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // A run succeeds only when the child exits normally with status 0, so a signal or a non-zero
    // exit counts as failure.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Best of three passes over the set, in seconds.
double timeBest(const std::function<bool()>& pass) {
    // The huge starting value is replaced by the first pass, and any failed pass returns -1 at
    // once without further rounds.
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        if (!pass())
            return -1;
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <scratch dir> <convert program>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1], convert = argv[2];
    std::vector<FileSet> sets;
    sets.push_back(makeSet(dir, "icons_32x32", 40,
                           [](int i) { return single(32, 32, 16, frame(32, 32, 16, unsigned(i), i % 2)); }));
    sets.push_back(makeSet(dir, "screens_1024x768", 6, [](int i) {
        return single(1024, 768, 256, frame(1024, 768, 256, unsigned(i), i % 2));
    }));
    sets.push_back(makeSet(dir, "frames_640x480_local_tables", 3, [](int i) {
        // Each file holds a full 640 x 480 frame with the global table, then 19 frames 480 - 8k
        // rows high (472 down to 328), each with its own 64-colour table and alternating
        // interlace.
        Gif gif = single(640, 480, 256, frame(640, 480, 256, unsigned(i), false));
        for (int k = 1; k < 20; ++k) {
            GifFrame f = frame(640, 480 - 8 * k, 64, unsigned(100 * i + k), k % 2);
            f.localTable = testPalette(64, unsigned(k));
            gif.frames.push_back(std::move(f));
        }
        return gif;
    }));
    sets.push_back(makeSet(dir, "scans_4000x3000", 2,
                           [](int i) { return single(4000, 3000, 2, scan(4000, 3000, unsigned(i))); }));
    sets.push_back(makeSet(dir, "pictures_4000x3000", 2, [](int i) {
        return single(4000, 3000, 256, frame(4000, 3000, 256, unsigned(i), i % 2));
    }));

    std::printf("%-30s %6s %9s %16s %16s %8s\n", "set", "files", "MPixels", "GifToTarga MP/s", "convert MP/s",
                "ratio");
    double ours = 0, theirs = 0, total = 0;
    for (const FileSet& set : sets) {
        // Every conversion in a set overwrites the same output file.
        const std::string tga = dir + "/out.tga";
        const double tOurs = timeBest([&] {
            for (const auto& f : set.files)
                if (GifToTarga(f.c_str(), tga.c_str()) != 0)
                    return false;
            return true;
        });
        const double tTheirs = timeBest([&] {
            for (const auto& f : set.files)
                if (!runConvert(convert, f, tga))
                    return false;
            return true;
        });
        if (tOurs < 0 || tTheirs < 0) {
            std::fprintf(stderr, "%s: a conversion failed\n", set.name.c_str());
            return 1;
        }
        // The ratio is convert's time over GifToTarga's, so a value above 1 means GifToTarga was
        // faster.
        std::printf("%-30s %6zu %9.2f %16.1f %16.1f %7.1fx\n", set.name.c_str(), set.files.size(),
                    set.megapixels, set.megapixels / tOurs, set.megapixels / tTheirs, tTheirs / tOurs);
        ours += tOurs;
        theirs += tTheirs;
        total += set.megapixels;
    }
    // The totals divide all megapixels by the summed best times of every set.
    std::printf("%-30s %6s %9.2f %16.1f %16.1f %7.1fx\n", "all", "", total, total / ours, total / theirs,
                theirs / ours);
    return 0;
}
