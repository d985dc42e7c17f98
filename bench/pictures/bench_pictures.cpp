// Pictures of today's size: turning and mirroring against the image
// library's own transform, and the peak memory of the 200-megapixel cases.
//
//   BM_TurnLibrary/deg   QImage::transformed (nearest pixel), 12 MP photo
//   BM_TurnOwn/deg       ui::TurnPixels, the editor's rotation, same picture
//   BM_MirrorLibrary/h   QImage::mirrored (1 left-right, 0 top-bottom)
//   BM_MirrorOwn/h       ui::MirrorPixels
//   BM_Check12 / BM_Full12  the check (decode at 1/8) of a photo-like 12 MP
//                        JPEG file against decoding it in full (the reference)
//   BM_Probe12           its size from the header alone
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
//
// Each peak is measured in a child process of its own (ru_maxrss), so the
// cases do not see each other's memory.
//
// Run: bench_pictures [--benchmark_filter=...]
#include <QApplication>
#include <QBuffer>
#include <QDir>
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

#include "builder.h"
#include "editor/editor.h"
#include "editor/frmcl.h"
#include "dialogs/dialogs.h"
#include "platform/dao/dao.h"
#include "platform/os/folders.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/picture.h"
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

QTemporaryDir& scratch();

QString photo12() {
  static const QString path = [] {
    const QString p = scratch().filePath("photo12.jpg");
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

void BM_Probe12(benchmark::State& state) {
  const QString path = photo12();
  for (auto _ : state) benchmark::DoNotOptimize(ui::ProbePictureFile(path).size);
}
BENCHMARK(BM_Probe12)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- peak memory ------------------------------------------------------------------

QTemporaryDir& scratch() {
  static QTemporaryDir dir(QDir::tempPath() + "/qv-bench-pictures-XXXXXX");
  return dir;
}

QString flat200() {
  static const QString path = [] {
    const QString p = scratch().filePath("flat200.jpg");
    qvtest::writeFile(p, qvtest::flatJpeg(20000, 10000));
    return p;
  }();
  return path;
}

// Peak resident memory (MB) of a child process running work; -1 on failure.
double peakInChild(const std::function<bool()>& work) {
  std::fflush(nullptr);
  int fd[2];
  if (pipe(fd) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    const bool ok = work();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const double mb = ok ? ru.ru_maxrss / 1024.0 : -1;
    (void)!write(fd[1], &mb, sizeof mb);
    _exit(0);
  }
  close(fd[1]);
  double mb = -1;
  if (read(fd[0], &mb, sizeof mb) != sizeof mb) mb = -1;
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return mb;
}

double residentMB() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
}

void BM_PeakCheck200(benchmark::State& state) {
  const QString path = flat200();
  double peak = 0, base = 0;
  for (auto _ : state) {
    peak = peakInChild([&] {
      for (int i = 0; i < 3; ++i) {
        const ui::Picture p = ui::CheckPictureFile(path);
        if (p.fullPixelSize() != QSize(20000, 10000) || ui::MakeThumbnail(p).isEmpty()) return false;
      }
      return true;
    });
    base = residentMB();
  }
  state.counters["peak_MB"] = peak;
  state.counters["parent_MB"] = base;
  state.counters["goal_MB"] = 300;
}
BENCHMARK(BM_PeakCheck200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeakFullDecode200(benchmark::State& state) {
  const QString path = flat200();
  double peak = 0;
  for (auto _ : state) {
    peak = peakInChild([&] { return ui::LoadPicture(path).image().size() == QSize(20000, 10000); });
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_PeakFullDecode200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeakPage48(benchmark::State& state) {
  static const QStringList files = [] {
    QStringList out;
    for (int i = 0; i < 2; ++i) {
      const QString p = scratch().filePath(QStringLiteral("photo48_%1.jpg").arg(i));
      qvbench::photoImage(8000, 6000, 10 + i).save(p, "JPG", 90);
      out << p;
    }
    return out;
  }();
  double peak = 0;
  for (auto _ : state) {
    peak = peakInChild([&] {
      for (int i = 0; i < 36; ++i)
        if (ui::LoadPicture(files[i % 2], QSize(160, 120)).isEmpty()) return false;
      return true;
    });
  }
  state.counters["peak_MB"] = peak;
  state.counters["goal_MB"] = 300;
}
BENCHMARK(BM_PeakPage48)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A photo-like 200 MP JPEG, made in a child process so that this one never
// holds its pixels.
QString photo200() {
  static const QString path = [] {
    const QString p = scratch().filePath("photo200.jpg");
    peakInChild([&] { return qvbench::photoImage(20000, 10000, 7).save(p, "JPG", 90); });
    return p;
  }();
  return path;
}

void BM_PeakEditor200(benchmark::State& state) {
  const QString path = state.range(0) ? photo200() : flat200();
  double peak = 0;
  for (auto _ : state) {
    peak = peakInChild([&] {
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
    });
  }
  const double pixelMB = 20000.0 * 10000 * 4 / (1024 * 1024);
  state.counters["peak_MB"] = peak;
  state.counters["pixel_MB"] = pixelMB;
  state.counters["goal_MB"] = 2.5 * pixelMB;
}
BENCHMARK(BM_PeakEditor200)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
