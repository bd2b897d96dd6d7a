// The pictures of the message layer: presenting a picture to a window,
// keeping the last one presented and writing it to a PNG file (the capture
// that end-to-end tests look at).
#include <png.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Backend.h"
#include "platform/WindowInternal.h"

namespace platform {

using namespace window_detail;

namespace {

bool g_keepPictures = true;

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
  const std::string temp = path + ".tmp";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot create " + temp;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = png && info;
  std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
      const uint32_t* src = &picture.pixels[static_cast<size_t>(y) * picture.width];
      for (int x = 0; x < picture.width; ++x) {
        row[x * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(src[x]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (std::fclose(file) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    std::remove(temp.c_str());
    if (error) *error = "cannot write " + path;
  }
  return ok;
}

}  // namespace

bool PresentPicture(HWND window, const PictureView& picture) {
  WindowRec* w = FindLocal(window);
  const int rowBytes = picture.width * PictureBytesPerPixel(picture.format);
  if (!w || !picture.pixels || picture.width <= 0 || picture.height <= 0 ||
      picture.pitchBytes < rowBytes)
    return false;
  if (g_keepPictures) {
    State& st = S();
    st.keptBytes.resize(static_cast<size_t>(rowBytes) * picture.height);
    const auto* from = static_cast<const uint8_t*>(picture.pixels);
    for (int y = 0; y < picture.height; ++y)
      std::memcpy(&st.keptBytes[static_cast<size_t>(y) * rowBytes],
                  from + static_cast<std::ptrdiff_t>(y) * picture.pitchBytes,
                  static_cast<size_t>(rowBytes));
    st.kept = picture;
    st.kept.pixels = st.keptBytes.data();
    st.kept.pitchBytes = rowBytes;
    st.keptConverted = false;
  }
  S().lastPresentedTo = w->nativeId;
  if (w->minimized) {
    w->missedPicture = true;
    return true;
  }
  if (!w->missedPicture) return GetBackend().PresentPicture(w->nativeId, picture);
  // The backend's last picture is older than the one `changed` is told against.
  w->missedPicture = false;
  PictureView whole = picture;
  whole.changed = nullptr;
  return GetBackend().PresentPicture(w->nativeId, whole);
}

bool PresentPicture(HWND window, const uint32_t* pixels, int width, int height, int pitch) {
  PictureView view;
  view.pixels = pixels;
  view.width = width;
  view.height = height;
  view.pitchBytes = pitch * 4;
  view.format = PictureFormat::Xrgb8888;
  return PresentPicture(window, view);
}

void SetKeepPresentedPictures(bool keep) { g_keepPictures = keep; }
bool KeepsPresentedPictures() { return g_keepPictures; }

const Picture& GetPresentedPicture() {
  State& st = S();
  if (!st.keptConverted) {
    Picture& p = st.picture;
    p.width = st.keptBytes.empty() ? 0 : st.kept.width;
    p.height = st.keptBytes.empty() ? 0 : st.kept.height;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    const int bytes = PictureBytesPerPixel(st.kept.format);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
      uint32_t v = 0;
      std::memcpy(&v, &st.keptBytes[i * bytes], static_cast<size_t>(bytes));
      p.pixels[i] = PicturePixelToRgb(st.kept.format, v);
    }
    st.keptConverted = true;
  }
  return st.picture;
}

bool RepaintsEverything() {
  static const bool all = [] {
    const char* value = std::getenv("TILVARAN_REPAINT_ALL");
    return value != nullptr && *value != '\0';
  }();
  return all;
}

bool CapturePicture(const std::string& path, std::string* error) {
  const char* shownWanted = std::getenv("TILVARAN_CAPTURE_SHOWN");
  if (shownWanted != nullptr && *shownWanted != '\0') {
    Picture shown;
    if (!GetBackend().ReadShownPicture(S().lastPresentedTo, &shown.width, &shown.height, &shown.pixels)) {
      if (error) *error = "the window's picture cannot be read back";
      return false;
    }
    return WritePng(path, shown, error);
  }
  const Picture& picture = GetPresentedPicture();
  if (picture.pixels.empty()) {
    if (error) *error = "nothing was presented yet";
    return false;
  }
  return WritePng(path, picture, error);
}

}  // namespace platform
