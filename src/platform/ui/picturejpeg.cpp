// Writing the stored thumbnails' JPEGs with libjpeg itself: the image
// library's writer always halves the colour resolution (4:2:0), which at a
// thumbnail's size takes away colour edges a cell shows; here every
// component keeps full resolution.
//
// libjpeg reports an error by calling the error manager's error_exit, which
// must not return: ours jumps (longjmp) back to the setjmp in compress().
// The jump leaves libjpeg's frames and ours without unwinding them, so
// nothing in them may need cleaning up or be read afterwards: everything
// libjpeg works on (its state, the error manager, the destination and the
// bytes written) is one Writer that compress()'s caller owns, and compress()
// keeps no variable of its own. The output is a destination of our own that
// grows a QByteArray of the Writer, so after an error there is exactly one
// buffer, released with the Writer.
#include <QImage>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <limits>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

#include "platform/ui/picture_p.h"

namespace ui::detail {

namespace {

// The output's first size; it doubles whenever libjpeg fills it.
constexpr qsizetype kFirstOutput = 16 * 1024;

struct Writer {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  std::jmp_buf back;
  jpeg_destination_mgr dest;
  QByteArray bytes;  // the buffer libjpeg writes into; the JPEG once it is finished
  qsizetype limit = 0;
};

Writer& writerOf(j_common_ptr info) { return *static_cast<Writer*>(info->client_data); }
Writer& writerOf(j_compress_ptr info) { return *static_cast<Writer*>(info->client_data); }

extern "C" void leave(j_common_ptr info) { std::longjmp(writerOf(info).back, 1); }

extern "C" void quiet(j_common_ptr) {}

// Room after what was written (the whole buffer so far): the buffer doubled,
// up to one byte past the limit (libjpeg asks for more as soon as the buffer
// is full, also after its last byte). False when it cannot grow.
bool grow(Writer& w) noexcept {
  const qsizetype room = w.limit < std::numeric_limits<qsizetype>::max() ? w.limit + 1 : w.limit;
  const qsizetype have = w.bytes.size();
  if (have >= room) return false;
  const qsizetype want = have == 0 ? std::min(kFirstOutput, room) : have > room - have ? room : 2 * have;
  try {
    w.bytes.resize(want);
  } catch (...) {
    return false;
  }
  w.dest.next_output_byte = reinterpret_cast<JOCTET*>(w.bytes.data()) + have;
  w.dest.free_in_buffer = size_t(want - have);
  return true;
}

extern "C" void startOutput(j_compress_ptr info) {
  Writer& w = writerOf(info);
  w.bytes.clear();
  if (!grow(w)) ERREXIT(info, JERR_FILE_WRITE);
}

// Called when the buffer is full: all of it holds output.
extern "C" boolean moreOutput(j_compress_ptr info) {
  if (!grow(writerOf(info))) ERREXIT(info, JERR_FILE_WRITE);
  return TRUE;
}

extern "C" void endOutput(j_compress_ptr info) {
  Writer& w = writerOf(info);
  w.bytes.truncate(w.bytes.size() - qsizetype(w.dest.free_in_buffer));
  if (w.bytes.size() > w.limit) ERREXIT(info, JERR_FILE_WRITE);
}

void writeRows(jpeg_compress_struct& info, const QImage& rgb) {
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
}

// Writes `rgb` (RGB888) into w.bytes; false when libjpeg gave up. Between
// setjmp and an error's jump back only `w` changes, and it lives in the
// caller's frame.
bool compress(Writer& w, const QImage& rgb, int quality) {
  w.info.err = jpeg_std_error(&w.errors);
  w.errors.error_exit = leave;
  w.errors.output_message = quiet;
  w.info.client_data = &w;  // kept by jpeg_create_compress
  if (setjmp(w.back)) {
    // here after an error: libjpeg's memory goes back, the bytes stay in the
    // Writer (freed with it)
    jpeg_destroy_compress(&w.info);
    return false;
  }
  jpeg_create_compress(&w.info);
  w.dest.init_destination = startOutput;
  w.dest.empty_output_buffer = moreOutput;
  w.dest.term_destination = endOutput;
  w.info.dest = &w.dest;
  w.info.image_width = JDIMENSION(rgb.width());
  w.info.image_height = JDIMENSION(rgb.height());
  w.info.input_components = 3;
  w.info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&w.info);
  jpeg_set_quality(&w.info, quality, TRUE);
  for (int c = 0; c < w.info.num_components; ++c) {
    w.info.comp_info[c].h_samp_factor = 1;
    w.info.comp_info[c].v_samp_factor = 1;
  }
  w.info.optimize_coding = TRUE;
  jpeg_start_compress(&w.info, TRUE);
  writeRows(w.info, rgb);
  jpeg_finish_compress(&w.info);
  jpeg_destroy_compress(&w.info);
  return true;
}

}  // namespace

QByteArray encodeJpegFullColour(const QImage& image, int quality, qsizetype limit) {
  if (image.isNull() || limit <= 0) return QByteArray();
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  Writer w{};  // libjpeg's state starts zeroed, so destroying it is safe whenever an error comes
  w.limit = limit;
  if (!compress(w, rgb, std::clamp(quality, 0, 100))) return QByteArray();
  return std::move(w.bytes);
}

}  // namespace ui::detail
