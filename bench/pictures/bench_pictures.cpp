// Pictures of today's size: turning and mirroring against the image
// library's own transform, and the peak memory of the 200-megapixel cases.
//
//   BM_TurnLibrary/deg   QImage::transformed (nearest pixel), 12 MP photo
//   BM_TurnOwn/deg       ui::TurnPixels, the editor's rotation, same picture
//   BM_MirrorLibrary/h   QImage::mirrored (1 left-right, 0 top-bottom)
//   BM_MirrorOwn/h       ui::MirrorPixels
//   BM_Check12 / BM_Full12  the check (a decode keeping twice the thumbnail:
//                        1/4) of a photo-like 12 MP JPEG file against decoding
//                        it in full (the reference)
//   BM_Probe12           its size from the header alone
//   BM_Thumbnail12       the check and the thumbnail made from it, as picture
//                        input does (thumb_bytes: the stored thumbnail's bytes)
//   BM_PeakCheck200      peak resident memory of a process checking three
//                        200 MP JPEG files one after another and making their
//                        thumbnails (what picture input does)
//   BM_PeakFullDecode200 the same process decoding one of them in full (the
//                        reference: what the check avoids)
//   BM_PeakPage48        peak of decoding 36 photo-like 48 MP JPEGs at a cell's
//                        size, one page of an album
//   BM_PeakEditor200/p   peak of the editor opening a 200 MP JPEG, turning it
//                        by 90 degrees and saving it, against 2.5 x its pixel
//                        bytes (p 0: flat grey; p 1: photo-like, quality 90)
//   BM_PeakPreview200/p  peak of the album management window's input page
//                        with a 200 MP picture chosen in its file list, so
//                        that its preview shows it (p as above; p 2: a flat
//                        24-bit BMP, read row by row)
//
// Each peak is measured in a process of its own (its VmHWM), this program
// started afresh for that case, so the cases do not see each other's memory.
//
// Run: bench_pictures [--benchmark_filter=...]
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "support/photos.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "builder.h"
#include "data/tables.h"
#include "editor/editor.h"
#include "editor/frmcl.h"
#include "management/frmsz.h"
#include "management/management.h"
#include "dialogs/dialogs.h"
#include "platform/dao/dao.h"
#include "platform/os/folders.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/picture.h"
#include "platform/ui/render.h"
#include "platform/ui/sysinfo.h"
#include "support/flat_pictures.h"
#include "viewer/frmtp.h"
#include "viewer/mektp.h"

namespace {

const QImage& twelve() {
  // 32-bit pixels, as the editor holds a decoded photo
  static const QImage img = qvbench::photoImage(4000, 3000, 1).convertToFormat(QImage::Format_RGB32);
  return img;
}

QSize turnedSize(QSize s, double deg) {
  const double a = deg * M_PI / 180;
  return QSize(int(std::abs(std::cos(a)) * s.width() + std::abs(std::sin(a)) * s.height()),
               int(std::abs(std::cos(a)) * s.height() + std::abs(std::sin(a)) * s.width()));
}

void BM_TurnLibrary(benchmark::State& state) {
  const QImage& src = twelve();
  const double deg = double(state.range(0));
  for (auto _ : state) {
    // counter-clockwise on the screen: a negative angle in y-down coordinates
    QImage out = src.transformed(QTransform().rotate(-deg), Qt::FastTransformation);
    benchmark::DoNotOptimize(out.constBits());
  }
}
BENCHMARK(BM_TurnLibrary)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TurnOwn(benchmark::State& state) {
  const QImage& src = twelve();
  const double deg = double(state.range(0));
  const QSize target = turnedSize(src.size(), deg);
  for (auto _ : state) {
    QImage out = ui::TurnPixels(src, deg, target, 0xFFF0F0F0);
    benchmark::DoNotOptimize(out.constBits());
  }
}
BENCHMARK(BM_TurnOwn)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MirrorLibrary(benchmark::State& state) {
  const QImage& src = twelve();
  const bool h = state.range(0) != 0;
  for (auto _ : state) {
    QImage out = src.mirrored(h, !h);
    benchmark::DoNotOptimize(out.constBits());
  }
}
BENCHMARK(BM_MirrorLibrary)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MirrorOwn(benchmark::State& state) {
  const QImage& src = twelve();
  const bool h = state.range(0) != 0;
  for (auto _ : state) {
    QImage out = ui::MirrorPixels(src, h);
    benchmark::DoNotOptimize(out.constBits());
  }
}
BENCHMARK(BM_MirrorOwn)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- checking and probing -----------------------------------------------------------

QString scratchFile(const QString& name);

QString photo12() {
  static const QString path = [] {
    const QString p = scratchFile("photo12.jpg");
    twelve().save(p, "JPG", 90);
    return p;
  }();
  return path;
}

void BM_Check12(benchmark::State& state) {
  const QString path = photo12();
  for (auto _ : state) benchmark::DoNotOptimize(ui::CheckPictureFile(path).image().constBits());
}
BENCHMARK(BM_Check12)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Full12(benchmark::State& state) {
  const QString path = photo12();
  for (auto _ : state) benchmark::DoNotOptimize(ui::LoadPicture(path).image().constBits());
}
BENCHMARK(BM_Full12)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Thumbnail12(benchmark::State& state) {
  const QString path = photo12();
  qsizetype bytes = 0;
  for (auto _ : state) bytes = ui::MakeThumbnail(ui::CheckPictureFile(path)).size();
  state.counters["thumb_bytes"] = double(bytes);
}
BENCHMARK(BM_Thumbnail12)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Probe12(benchmark::State& state) {
  const QString path = photo12();
  for (auto _ : state) benchmark::DoNotOptimize(ui::ProbePictureFile(path).size);
}
BENCHMARK(BM_Probe12)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- peak memory ------------------------------------------------------------------
//
// Each peak is measured in a process of its own started afresh (this program
// again, told which case to run), so the cases see neither each other's
// memory nor this process's threads: a plain fork of this process would
// inherit the image library's thread pool without its threads, and wait for
// them for ever.

// The folder of the pictures made for the cases, shared with the processes
// started for them.
QString scratchPath() {
  static QTemporaryDir* dir = nullptr;
  static const QString path = [] {
    const QString given = qEnvironmentVariable("QV_BENCH_PICTURES_DIR");
    if (!given.isEmpty()) return given;
    dir = new QTemporaryDir(QDir::tempPath() + "/qv-bench-pictures-XXXXXX");
    qputenv("QV_BENCH_PICTURES_DIR", dir->path().toLocal8Bit());
    return dir->path();
  }();
  return path;
}

QString scratchFile(const QString& name) { return QDir(scratchPath()).filePath(name); }

// The cases a fresh process runs, by name; each says whether it did its work.
std::map<std::string, std::function<bool()>>& peakCases() {
  static std::map<std::string, std::function<bool()>> cases;
  return cases;
}

bool peakCase(const std::string& name, std::function<bool()> work) {
  peakCases()[name] = std::move(work);
  return true;
}

// Peak resident memory (MB) of a fresh process running case `name`; -1 on
// failure.
double peakInChild(const std::string& name) {
  scratchPath();
  std::fflush(nullptr);
  int fd[2];
  if (pipe(fd) != 0) return -1;
  const std::string writeTo = std::to_string(fd[1]);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    execl("/proc/self/exe", "bench_pictures", "--qv-peak", name.c_str(), writeTo.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fd[1]);
  double mb = -1;
  if (read(fd[0], &mb, sizeof mb) != sizeof mb) mb = -1;
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return mb;
}

// The peak resident memory (MB) of this process's own memory since it
// started this program (VmHWM: the fork it came from, counted in its
// ru_maxrss, is not).
double highWaterMB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return -1;
}

// In a process started for a case: runs it and writes its peak (MB) to `fd`.
int runPeakCase(const std::string& name, int fd) {
  const auto it = peakCases().find(name);
  const bool ok = it != peakCases().end() && it->second();
  const double mb = ok ? highWaterMB() : -1;
  return write(fd, &mb, sizeof mb) == sizeof mb ? 0 : 1;
}

double residentMB() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
}

QString flat200() {
  const QString p = scratchFile("flat200.jpg");
  if (!QFile::exists(p)) qvtest::writeFile(p, qvtest::flatJpeg(20000, 10000));
  return p;
}

// A photo-like 200 MP JPEG, made in a process of its own so that this one
// never holds its pixels.
[[maybe_unused]] const bool kMakePhoto200 = peakCase("make-photo200", [] {
  return qvbench::photoImage(20000, 10000, 7).save(scratchFile("photo200.jpg"), "JPG", 90);
});
QString photo200() {
  const QString p = scratchFile("photo200.jpg");
  if (!QFile::exists(p)) peakInChild("make-photo200");
  return p;
}

QString flatBmp200() {
  const QString p = scratchFile("flat200.bmp");
  if (!QFile::exists(p)) qvtest::writeFlatBmp(p, 20000, 10000, 90, 140, 200);
  return p;
}

QStringList photos48() {
  QStringList out;
  for (int i = 0; i < 2; ++i) {
    const QString p = scratchFile(QStringLiteral("photo48_%1.jpg").arg(i));
    if (!QFile::exists(p)) qvbench::photoImage(8000, 6000, 10 + i).save(p, "JPG", 90);
    out << p;
  }
  return out;
}

[[maybe_unused]] const bool kCheck200 = peakCase("check200", [] {
  const QString path = flat200();
  for (int i = 0; i < 3; ++i) {
    const ui::Picture p = ui::CheckPictureFile(path);
    if (p.fullPixelSize() != QSize(20000, 10000) || ui::MakeThumbnail(p).isEmpty()) return false;
  }
  return true;
});

void BM_PeakCheck200(benchmark::State& state) {
  flat200();
  double peak = 0, base = 0;
  for (auto _ : state) {
    peak = peakInChild("check200");
    base = residentMB();
  }
  state.counters["peak_MB"] = peak;
  state.counters["parent_MB"] = base;
  state.counters["goal_MB"] = 300;
}
BENCHMARK(BM_PeakCheck200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

[[maybe_unused]] const bool kFull200 =
    peakCase("full200", [] { return ui::LoadPicture(flat200()).image().size() == QSize(20000, 10000); });

void BM_PeakFullDecode200(benchmark::State& state) {
  flat200();
  double peak = 0;
  for (auto _ : state) peak = peakInChild("full200");
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_PeakFullDecode200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

[[maybe_unused]] const bool kPage48 = peakCase("page48", [] {
  const QStringList files = photos48();
  for (int i = 0; i < 36; ++i)
    if (ui::LoadPicture(files[i % 2], QSize(160, 120)).isEmpty()) return false;
  return true;
});

void BM_PeakPage48(benchmark::State& state) {
  photos48();
  double peak = 0;
  for (auto _ : state) peak = peakInChild("page48");
  state.counters["peak_MB"] = peak;
  state.counters["goal_MB"] = 300;
}
BENCHMARK(BM_PeakPage48)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The editor opening a 200 MP JPEG, turning it by 90 degrees and saving it.
bool editTwoHundred(const QString& path) {
  QTemporaryDir prog(QDir::tempPath() + "/qv-bench-editor-XXXXXX");
  QString error;
  const QString db = prog.filePath("kwem.mdb");
  if (!kweminit::writeDefaultDatabase(db, &error)) return false;
  osx::setProgramFolder(prog.path());
  QDir::setCurrent(prog.path());
  ui::Screen::setSize(1920 * 15, 1080 * 15);
  mekTp::sjk = dao::OpenDatabase(db);
  mekTp::dqbm = QStringLiteral("tc00");
  mekTp::xpgd = 0;
  dialogs::registerForms();
  editor::registerForms();
  ui::ScopedScriptedDialogs dlg;
  frmCl& f = ui::form<frmCl>();
  f.Show();
  const QString work = prog.filePath("work.jpg");
  if (!QFile::copy(path, work)) return false;
  dlg->answerFile(work);
  f.mnuCw.raiseClick();
  if (f.czzt != QStringLiteral("w1")) return false;
  f.mnuXz.raiseClick();
  f.txtCq.setText(QStringLiteral("90"));
  f.cmdCq[0].raiseClick();
  if (f.picYu.backing().size() != QSize(10000, 20000)) return false;
  dlg->answerMsgBox(ui::vbOK);
  f.mnuBc.raiseClick();
  return ui::ProbePictureFile(work).size == QSize(10000, 20000);
}
[[maybe_unused]] const bool kEditor200 = peakCase("editor200-0", [] { return editTwoHundred(flat200()); }) &&
                        peakCase("editor200-1", [] { return editTwoHundred(photo200()); });

void BM_PeakEditor200(benchmark::State& state) {
  state.range(0) ? photo200() : flat200();
  double peak = 0;
  for (auto _ : state) peak = peakInChild("editor200-" + std::to_string(state.range(0)));
  const double pixelMB = 20000.0 * 10000 * 4 / (1024 * 1024);
  state.counters["peak_MB"] = peak;
  state.counters["pixel_MB"] = pixelMB;
  state.counters["goal_MB"] = 2.5 * pixelMB;
}
BENCHMARK(BM_PeakEditor200)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The input page of the album management window on a folder holding one
// 200 MP picture, that file clicked in the file list: the preview shows it.
bool previewTwoHundred(const QString& path) {
  QTemporaryDir prog(QDir::tempPath() + "/qv-bench-preview-XXXXXX");
  QString error;
  const QString db = prog.filePath("kwem.mdb");
  if (!kweminit::writeDefaultDatabase(db, &error)) return false;
  {
    dao::Database d = dao::OpenDatabase(db);
    d.Execute(qvdata::albumCreateStatement(QStringLiteral("tc01")));
    d.Execute(QStringLiteral("INSERT INTO tcbm ([序号],[表名],[标题]) VALUES (2,'tc01','照片')"));
  }
  const QString pictures = prog.filePath("pictures");
  QDir().mkpath(pictures);
  if (!QFile::link(path, pictures + (path.endsWith(".bmp") ? "/big.bmp" : "/big.jpg"))) return false;
  osx::setProgramFolder(prog.path());
  QDir::setCurrent(prog.path());
  ui::Screen::setSize(1024 * 15, 768 * 15);
  ui::setExitHook([](ui::ExitReason) {});
  mekTp::sjk = dao::OpenDatabase(db);
  mekTp::dqbm = QStringLiteral("tc00");
  mekTp::xpgd = 0;
  registerViewerForms();
  dialogs::registerForms();
  management::registerForms();
  ui::ScopedScriptedDialogs dlg;
  dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
  frmSz& f = ui::form<frmSz>();
  f.Show();
  f.sstFz.clickTab(1);
  for (int i = 0; i < f.cboBm.ListCount(); ++i)
    if (f.cboBm.List(i).startsWith(QStringLiteral("tc01"))) f.cboBm.setListIndex(i);
  f.optYl[0].setValue(true);
  f.optCz[1].setValue(true);
  f.dir1.setPath(pictures);
  if (f.fil1.ListCount() != 1) return false;
  f.fil1.clickEntry(0);
  benchmark::DoNotOptimize(ui::renderToImage(f).constBits());  // the window drawn as the user sees it
  return f.imgWj.Picture().fullPixelSize() == QSize(20000, 10000);
}
[[maybe_unused]] const bool kPreview200 = peakCase("preview200-0", [] { return previewTwoHundred(flat200()); }) &&
                         peakCase("preview200-1", [] { return previewTwoHundred(photo200()); }) &&
                         peakCase("preview200-2", [] { return previewTwoHundred(flatBmp200()); });

void BM_PeakPreview200(benchmark::State& state) {
  const int p = int(state.range(0));
  p == 2 ? flatBmp200() : p ? photo200() : flat200();
  double peak = 0;
  for (auto _ : state) peak = peakInChild("preview200-" + std::to_string(p));
  state.counters["peak_MB"] = peak;
  state.counters["goal_MB"] = 300;
}
BENCHMARK(BM_PeakPreview200)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "--qv-peak") return runPeakCase(argv[2], std::atoi(argv[3]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
