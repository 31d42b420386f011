#include "ui/png_picture_win.h"

#include <objidl.h>
#include <shlwapi.h>

// GDI+ decodes PNG on every Windows since XP. Its own headers do not build with NOMINMAX, so the
// few flat functions used here are declared directly (all C functions of gdiplus.dll).
extern "C" {
struct GdiplusStartupInput {
    UINT32 GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
using GpBitmap = void;
int WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
void WINAPI GdiplusShutdown(ULONG_PTR token);
int WINAPI GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap);
int WINAPI GdipCreateHICONFromBitmap(GpBitmap* bitmap, HICON* icon);
int WINAPI GdipCloneBitmapAreaI(INT x, INT y, INT width, INT height, INT format, GpBitmap* source,
                                GpBitmap** clone);
int WINAPI GdipGetImageWidth(void* image, UINT* width);
int WINAPI GdipGetImageHeight(void* image, UINT* height);
int WINAPI GdipDisposeImage(void* image);
}

namespace vextral {
namespace {

constexpr int kOk = 0;
constexpr INT kPixelFormat32bppArgb = 0x26200A;

// GDI+ stays started for the life of the process once a picture was needed.
class GdiplusSession {
  public:
    GdiplusSession() {
        GdiplusStartupInput input;
        started_ = GdiplusStartup(&token_, &input, nullptr) == kOk;
    }
    ~GdiplusSession() {
        if (started_) {
            GdiplusShutdown(token_);
        }
    }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool started() const { return started_; }

  private:
    ULONG_PTR token_ = 0;
    bool started_ = false;
};

struct StreamRelease {
    void operator()(IStream* stream) const { stream->Release(); }
};
struct BitmapDispose {
    void operator()(GpBitmap* bitmap) const { GdipDisposeImage(bitmap); }
};
using UniqueBitmap = std::unique_ptr<GpBitmap, BitmapDispose>;

UniqueBitmap bitmapFromResource(int resourceId) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10));
    if (!found) {
        return nullptr;
    }
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        return nullptr;
    }
    std::unique_ptr<IStream, StreamRelease> stream(
        SHCreateMemStream(static_cast<const BYTE*>(bytes), SizeofResource(module, found)));
    if (!stream) {
        return nullptr;
    }
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromStream(stream.get(), &bitmap) != kOk) {
        return nullptr;
    }
    return UniqueBitmap(bitmap);
}

}  // namespace

std::vector<UniqueIcon> iconsFromPngResource(int resourceId, int frameWidth) {
    static GdiplusSession session;
    std::vector<UniqueIcon> icons;
    if (!session.started()) {
        return icons;
    }
    UniqueBitmap picture = bitmapFromResource(resourceId);
    UINT width = 0;
    UINT height = 0;
    if (!picture || GdipGetImageWidth(picture.get(), &width) != kOk ||
        GdipGetImageHeight(picture.get(), &height) != kOk) {
        return icons;
    }
    const UINT step = frameWidth > 0 ? static_cast<UINT>(frameWidth) : width;
    for (UINT left = 0; left + step <= width; left += step) {
        GpBitmap* frame = nullptr;
        if (GdipCloneBitmapAreaI(static_cast<INT>(left), 0, static_cast<INT>(step),
                                 static_cast<INT>(height), kPixelFormat32bppArgb, picture.get(),
                                 &frame) != kOk) {
            break;
        }
        UniqueBitmap ownedFrame(frame);
        HICON icon = nullptr;
        if (GdipCreateHICONFromBitmap(ownedFrame.get(), &icon) != kOk || !icon) {
            break;
        }
        icons.emplace_back(icon);
    }
    return icons;
}

UniqueIcon iconFromPngResource(int resourceId) {
    std::vector<UniqueIcon> icons = iconsFromPngResource(resourceId);
    return icons.empty() ? nullptr : std::move(icons.front());
}

}  // namespace vextral
