/*
 * Finds the one icon window in the tray that Wine's X11 driver draws and copies its image off the
 * screen as colours. waitForIcon() has to succeed first, because it stores the window handle that
 * pixels() reads. greenPixels() then works on that copy alone and needs no window.
 */
#include "e2e/tray_icon_view_win.h"

#include <functional>

#include "e2e/launcher_driver_win.h"

namespace vextral {
namespace {

// FindWindowExW resumes after the handle it is given, so passing back the last result walks every
// tray, and within each tray every icon.
std::vector<HWND> trayIconWindows() {
    std::vector<HWND> icons;
    HWND tray = nullptr;
    while ((tray = FindWindowExW(nullptr, tray, L"__winex11_standalone_tray", nullptr)) !=
           nullptr) {
        HWND icon = nullptr;
        while ((icon = FindWindowExW(tray, icon, L"__winex11_tray_icon", nullptr)) != nullptr) {
            if (IsWindowVisible(icon)) {
                icons.push_back(icon);
            }
        }
    }
    return icons;
}

}  // namespace

bool TrayIconView::waitForIcon(int milliseconds) {
    return waitFor(
        [&] {
            const std::vector<HWND> icons = trayIconWindows();
            // Two or more icons count as none. Each poll overwrites the handle, so after a timeout
            // it is null and pixels() returns an empty list.
            icon_ = icons.size() == 1 ? icons[0] : nullptr;
            return icon_ != nullptr;
        },
        milliseconds);
}

TrayIconView::Pixels TrayIconView::pixels() const {
    RECT place{};
    if (icon_ == nullptr || !GetWindowRect(icon_, &place)) {
        return {};
    }
    // The tray draws an icon's new image over the old one without erasing it first: the whole
    // tray is drawn afresh before it is read.
    RedrawWindow(GetParent(icon_), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(200);
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top-down rows
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
    // GDI may batch drawing calls, so the copy has to be finished before the bitmap's memory is
    // read directly.
    GdiFlush();
    Pixels pixels;
    const auto* data = static_cast<const DWORD*>(bits);
    // Rows of 32-bit pixels have no padding, so one index runs through the whole image.
    for (int i = 0; i < width * height; ++i) {
        // The DIB holds 0x00RRGGBB; COLORREF is 0x00BBGGRR.
        pixels.push_back(RGB((data[i] >> 16) & 0xFF, (data[i] >> 8) & 0xFF, data[i] & 0xFF));
    }
    // A bitmap still selected into a device context cannot be deleted. Deleting it also frees the
    // memory behind data, which is why the pixels are copied out first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

std::size_t TrayIconView::greenPixels(const Pixels& pixels) {
    std::size_t green = 0;
    for (COLORREF pixel : pixels) {
        const int red = GetRValue(pixel);
        const int greenValue = GetGValue(pixel);
        const int blue = GetBValue(pixel);
        // Green must lead both other channels by more than 40: (60, 200, 60) counts, while a
        // yellow (255, 220, 0) does not.
        if (greenValue > red + 40 && greenValue > blue + 40) {
            ++green;
        }
    }
    return green;
}

}  // namespace vextral
