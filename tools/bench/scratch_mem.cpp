/*
 * Times three ways of copying the same parts of a pixmap onto an image and prints the median of
 * each in microseconds.
 */
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QImage>
#include <QElapsedTimer>
#include <cstdio>
#include <algorithm>
#include <vector>
static double med(std::vector<double> v){ std::sort(v.begin(), v.end()); return v[v.size()/2]; }
int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QImage target(989, 833, QImage::Format_RGB32); target.fill(Qt::blue);
  QImage srcImg(1014, 918, QImage::Format_RGB32); srcImg.fill(Qt::red);
  QPixmap src = QPixmap::fromImage(srcImg);
  // QRegion stores y-x bands, so these six rectangles iterate as ten: the one at x = 380 is cut at
  // y = 105, 121, 139 and 155.
  QRegion region = QRegion(25,39,300,16) + QRegion(25,69,300,16) + QRegion(25,105,250,16) + QRegion(25,139,200,16) + QRegion(380,100,191,115) + QRegion(719,472,233,56);
  for (int mode = 0; mode < 3; ++mode) {
    std::vector<double> t;
    for (int i = 0; i < 2000; ++i) {
      QPainter p(&target);
      p.setClipRegion(region);   // stands in for the system clip
      QElapsedTimer e; e.start();
      const QRect b = region.boundingRect();
      // One call; the clip drops the gaps.
      if (mode == 0) p.drawPixmap(b, src, b.translated(16,33));
      else if (mode == 1) { for (const QRect &r : region) { p.drawPixmap(r, src, r.translated(16,33)); } }
      else { for (const QRect &r : region) { p.setClipRect(r); p.drawPixmap(r, src, r.translated(16,33)); } }
      t.push_back(e.nsecsElapsed() / 1000.0);
    }
    printf("mode=%d median %.1f us\n", mode, med(t));
  }
}
