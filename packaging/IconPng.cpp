// moxtii-icon OUTDIR SIZE...: draws the program's icon (icon 1 of its
// resources) at each size, as the layer draws icons smaller or larger than
// their resource (its area filter over the icon's pixels, transparency
// kept; the frame gives the desktop its icon drawn the same way), and
// writes it with the layer's PNG writer to
// OUTDIR/SIZExSIZE/apps/moxtii.png, the layout of an icon theme.
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api.h"
#include "app/Resources.h"
#include "controls/DialogLook.h"
#include "controls/FrameDrawing.h"
#include "display/headless/PngWriter.h"

namespace {

bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR SIZE...\n", argv[0]);
        return 2;
    }
    RegisterProgramResources();
    const ICONDEF* icon = WinQueryIconResource(0, ID_RESOURCES);
    if (!icon || icon->cx == 0 || icon->cy == 0) {
        std::fprintf(stderr, "%s: the resources hold no icon %u\n", argv[0], unsigned{ID_RESOURCES});
        return 1;
    }
    const std::vector<uint32_t> pixels = controls::look::IconPixels(*icon);
    const std::string out = argv[1];
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        long size = std::strtol(argv[i], &end, 10);
        if (!end || *end || size < 1 || size > 1024) {
            std::fprintf(stderr, "%s: not a size: %s\n", argv[0], argv[i]);
            return 2;
        }
        std::vector<uint32_t> square = controls::draw::SquareIcon(pixels, icon->cx, icon->cy, size);
        std::string folder = out + "/" + std::to_string(size) + "x" + std::to_string(size);
        std::string path = folder + "/apps/moxtii.png";
        if (!MakeFolder(out) || !MakeFolder(folder) || !MakeFolder(folder + "/apps") ||
            !display::WritePngWithAlpha(path, square.data(), static_cast<int>(size), static_cast<int>(size))) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], path.c_str(), std::strerror(errno));
            return 1;
        }
    }
    return 0;
}
