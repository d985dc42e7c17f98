// Writing the stored thumbnails' JPEGs with libjpeg itself: the image
// library's writer always halves the colour resolution (4:2:0), which at a
// thumbnail's size takes away colour edges a cell shows; here every
// component keeps full resolution.
#include <QImage>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <jpeglib.h>
}

#include "platform/ui/picture_p.h"

namespace ui::detail {

namespace {

struct ErrorExit {
  jpeg_error_mgr mgr;
  std::jmp_buf back;
};

extern "C" void leave(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->back, 1);
}

extern "C" void quiet(j_common_ptr) {}

// Everything libjpeg touches lives outside the function that calls setjmp,
// so a jump back destroys no C++ object half-way.
bool compress(const QImage& rgb, int quality, unsigned char** out, unsigned long* size) {
  jpeg_compress_struct info;
  ErrorExit error;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = leave;
  error.mgr.output_message = quiet;
  if (setjmp(error.back)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  info.image_width = JDIMENSION(rgb.width());
  info.image_height = JDIMENSION(rgb.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  info.optimize_coding = TRUE;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

QByteArray encodeJpegFullColour(const QImage& image, int quality) {
  if (image.isNull()) return QByteArray();
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  const bool ok = compress(rgb, std::clamp(quality, 0, 100), &bytes, &size);
  QByteArray out;
  if (ok && bytes) out = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
  std::free(bytes);
  return out;
}

}  // namespace ui::detail
