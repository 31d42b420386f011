/*
 * Turns a PNG resource into icon handles by way of GDI+. The resource's bytes go into a memory
 * stream, the stream into a bitmap, the bitmap into frames cut from left to right, and each frame
 * into an icon. The bitmap functions may be called only once gdiplus().started is true, which
 * iconsFromPngResource tests before anything else. LazyPicture sits on top: it decodes at the
 * first frame() or frameCount() and again after setScale() changed the scale. A failure gives
 * fewer icons or none, not an error.
 */
#include "ui/png_picture_win.h"

#include <objidl.h>
#include <shlwapi.h>

#include <span>
#include <type_traits>

#include "core/resource_bytes_win.h"
#include "core/system_paths_win.h"
#include "res/resource_ids.h"

// GDI+ decodes PNG on every Windows since XP. It is loaded when the first picture is needed, not
// at program start: the window shows sooner. Its own headers do not build with NOMINMAX, so the few
// flat functions used here are declared directly (C functions of gdiplus.dll).
namespace {
// GdiplusStartup reads this structure as raw memory, so the order and types of the fields must
// stay as they are.
struct GdiplusStartupInput {
    UINT32 GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
using GpBitmap = void;
}  // namespace

namespace vextral {
namespace {

constexpr int kOk = 0;
// Frames are cloned into this format so that they carry an alpha channel whatever format the PNG
// was decoded to.
constexpr INT kPixelFormat32bppArgb = 0x26200A;

// gdiplus.dll with the functions used here. It stays loaded and started for the life of the
// process once a picture was needed: workers may still draw when the process ends.
struct Gdiplus {
    // The flat functions return an enum, taken here as int. WINAPI has to stay on each pointer: in
    // a 32-bit process another calling convention would upset the stack.
    int(WINAPI* startup)(ULONG_PTR*, const GdiplusStartupInput*, void*) = nullptr;
    int(WINAPI* createBitmapFromStream)(IStream*, GpBitmap**) = nullptr;
    int(WINAPI* createHiconFromBitmap)(GpBitmap*, HICON*) = nullptr;
    int(WINAPI* cloneBitmapArea)(INT, INT, INT, INT, INT, GpBitmap*, GpBitmap**) = nullptr;
    int(WINAPI* getImageWidth)(void*, UINT*) = nullptr;
    int(WINAPI* getImageHeight)(void*, UINT*) = nullptr;
    int(WINAPI* disposeImage)(void*) = nullptr;
    bool started = false;

    // Leaves started false when the library, one of its functions or the startup call fails; the
    // pointers may then be null and must not be called.
    Gdiplus() {
        HMODULE library = loadSystemLibrary(L"gdiplus.dll");
        if (!library) {
            return;
        }
        bool complete = true;
        auto bind = [&](auto& function, const char* name) {
            // The parameter is a reference, so decltype gives a reference type; it is stripped to
            // get the pointer type for the cast.
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                reinterpret_cast<void*>(GetProcAddress(library, name)));
            // Once false, it stays false: a single missing function rules out the whole library.
            complete = complete && function != nullptr;
        };
        bind(startup, "GdiplusStartup");
        bind(createBitmapFromStream, "GdipCreateBitmapFromStream");
        bind(createHiconFromBitmap, "GdipCreateHICONFromBitmap");
        bind(cloneBitmapArea, "GdipCloneBitmapAreaI");
        bind(getImageWidth, "GdipGetImageWidth");
        bind(getImageHeight, "GdipGetImageHeight");
        bind(disposeImage, "GdipDisposeImage");
        ULONG_PTR token = 0;
        GdiplusStartupInput input;
        // The && keeps a null startup from being called. The output argument may be null because
        // the background thread is not suppressed. The token is dropped, as nothing here shuts
        // GDI+ down.
        started = complete && startup(&token, &input, nullptr) == kOk;
    }
};

Gdiplus& gdiplus() {
    // A function-local static is initialised once even when several threads arrive together, and
    // as a plain pointer it runs no destructor at exit.
    static Gdiplus* const loaded = new Gdiplus();  // never unloaded, see above
    return *loaded;
}

struct StreamRelease {
    void operator()(IStream* stream) const { stream->Release(); }
};
// Runs only for a non-null bitmap, and such a bitmap exists only if the library was started, so
// disposeImage is bound by then.
struct BitmapDispose {
    void operator()(GpBitmap* bitmap) const { gdiplus().disposeImage(bitmap); }
};
using UniqueBitmap = std::unique_ptr<GpBitmap, BitmapDispose>;

// Needs a started library, since it calls through the pointer without a test. Null when the
// resource is empty, the stream cannot be made or the decoder refuses the data.
UniqueBitmap bitmapFromResource(int resourceId) {
    const std::span<const unsigned char> bytes = rcdataResource(resourceId);
    if (bytes.empty()) {
        return nullptr;
    }
    // SHCreateMemStream copies the bytes into the stream, which is released here on every return
    // path.
    std::unique_ptr<IStream, StreamRelease> stream(
        SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    if (!stream) {
        return nullptr;
    }
    GpBitmap* bitmap = nullptr;
    if (gdiplus().createBitmapFromStream(stream.get(), &bitmap) != kOk) {
        return nullptr;
    }
    return UniqueBitmap(bitmap);
}

}  // namespace

std::vector<UniqueIcon> iconsFromPngResource(int resourceId, int frameWidth) {
    Gdiplus& library = gdiplus();
    std::vector<UniqueIcon> icons;
    if (!library.started) {
        return icons;
    }
    UniqueBitmap picture = bitmapFromResource(resourceId);
    UINT width = 0;
    UINT height = 0;
    if (!picture || library.getImageWidth(picture.get(), &width) != kOk ||
        library.getImageHeight(picture.get(), &height) != kOk) {
        return icons;
    }
    // Only whole frames are cut: a picture 100 pixels wide with frameWidth 32 gives frames at 0,
    // 32 and 64, and the last 4 columns are dropped. With frameWidth 0 the step is the full width,
    // so one frame results; a frame wider than the picture gives none.
    const UINT step = frameWidth > 0 ? static_cast<UINT>(frameWidth) : width;
    for (UINT left = 0; left + step <= width; left += step) {
        GpBitmap* frame = nullptr;
        if (library.cloneBitmapArea(static_cast<INT>(left), 0, static_cast<INT>(step),
                                    static_cast<INT>(height), kPixelFormat32bppArgb, picture.get(),
                                    &frame) != kOk) {
            // Stopping rather than skipping keeps the icons made so far at the index of their
            // frame.
            break;
        }
        // The icon is a handle of its own, so the frame's bitmap can be disposed at the end of
        // each round.
        UniqueBitmap ownedFrame(frame);
        HICON icon = nullptr;
        if (library.createHiconFromBitmap(ownedFrame.get(), &icon) != kOk || !icon) {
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

// pictureResource finds the double-size picture by adding one fixed offset, so each pair of ids
// must lie exactly that far apart. Renumbering one id without its partner stops the build here.
static_assert(VEXTRAL_PNG_START_IDLE_2X == VEXTRAL_PNG_START_IDLE + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_START_IDLE_HOT_2X == VEXTRAL_PNG_START_IDLE_HOT + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_START_RUNNING_2X == VEXTRAL_PNG_START_RUNNING + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_START_RUNNING_HOT_2X ==
                  VEXTRAL_PNG_START_RUNNING_HOT + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_BUSY_FRAMES_2X == VEXTRAL_PNG_BUSY_FRAMES + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_CUSTOM_SERVERS_2X == VEXTRAL_PNG_CUSTOM_SERVERS + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_REFRESH_2X == VEXTRAL_PNG_REFRESH + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_PEERS_2X == VEXTRAL_PNG_PEERS + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_COPY_2X == VEXTRAL_PNG_COPY + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_EXTRA_PARAMS_2X == VEXTRAL_PNG_EXTRA_PARAMS + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_TIP_2X == VEXTRAL_PNG_TIP + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_SAVE_2X == VEXTRAL_PNG_SAVE + VEXTRAL_PNG_2X_OFFSET);

int pictureResource(int resourceId, int scale) {
    return scale >= 2 ? resourceId + VEXTRAL_PNG_2X_OFFSET : resourceId;
}

// An unchanged scale keeps the decoded icons. A new one gives them up, so a handle taken from
// frame() must not be used across the change.
void LazyPicture::setScale(int scale) {
    if (scale != scale_) {
        scale_ = scale;
        decoded_ = false;
        frames_.clear();
    }
}

void LazyPicture::decode() {
    if (!decoded_) {
        // Set before the attempt, so that a picture that cannot be decoded is not tried again at
        // every draw.
        decoded_ = true;
        // The frame width is given for the 1x picture and grows with the scale: 16 at scale 2 cuts
        // frames of 32 pixels.
        frames_ = iconsFromPngResource(pictureResource(resourceId_, scale_), frameWidth_ * scale_);
        if (frames_.empty() && scale_ != 1) {
            // Without the double-size picture, the 1x one stretched.
            frames_ = iconsFromPngResource(resourceId_, frameWidth_);
        }
    }
}

HICON LazyPicture::frame(std::size_t index) {
    decode();
    // The empty test also guards the modulo against zero. With 3 frames, index 4 gives frame 1.
    // The handle stays owned by frames_.
    return frames_.empty() ? nullptr : frames_[index % frames_.size()].get();
}

std::size_t LazyPicture::frameCount() {
    decode();
    return frames_.size();
}

}  // namespace vextral
