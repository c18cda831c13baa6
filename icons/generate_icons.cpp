// Draws the application icons: a red rounded square with a white receipt carrying a red "C+", and at
// the small sizes, where a receipt would blur, a white "C+" alone. Writes the six PNGs (32-bit RGBA) and
// icon.ico (the same PNGs, for the Windows icon group). Run once after changing the drawing:
//
//   g++ -std=c++20 -fPIC -O2 generate_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/generate_icons
//   /tmp/generate_icons icons
//
// Only QImage and QPainter are used, so no display is needed.

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QtEndian>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>

#include <cstdio>
#include <vector>

namespace {

const QColor kRed(0xc8, 0x10, 0x2e);
const QColor kWhite(0xff, 0xff, 0xff);

// "C+" on the 256-unit grid: the C centred on (c_x, cy) with radius r, the plus centred on (plus_x, cy).
struct CPlus {
  double c_x, cy, r, plus_x, arm, stroke;
};

void draw_c_plus(QPainter& p, const QColor& color, const CPlus& g) {
  p.setPen(QPen(color, g.stroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  // The C: three quarters of a circle, open to the right.
  p.drawArc(QRectF(g.c_x - g.r, g.cy - g.r, 2 * g.r, 2 * g.r), 45 * 16, 270 * 16);
  p.drawLine(QPointF(g.plus_x - g.arm, g.cy), QPointF(g.plus_x + g.arm, g.cy));
  p.drawLine(QPointF(g.plus_x, g.cy - g.arm), QPointF(g.plus_x, g.cy + g.arm));
}

QImage draw(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.scale(size / 256.0, size / 256.0);

  // Background: rounded square, inset a little so the corners stay smooth at every size.
  p.setPen(Qt::NoPen);
  p.setBrush(kRed);
  p.drawRoundedRect(QRectF(6, 6, 244, 244), 52, 52);

  if (size <= 24) {
    // Heavier strokes and a larger plus, so both still read at 16 pixels.
    draw_c_plus(p, kWhite, CPlus{.c_x = 84, .cy = 128, .r = 42, .plus_x = 188, .arm = 38, .stroke = 32});
    return image;
  }

  // The receipt: straight top with rounded corners, a torn zigzag edge at the bottom.
  QPainterPath receipt;
  const double left = 64, right = 192, top = 38, bottom = 218, tooth = 18;
  receipt.moveTo(left, top + 10);
  receipt.quadTo(left, top, left + 10, top);
  receipt.lineTo(right - 10, top);
  receipt.quadTo(right, top, right, top + 10);
  receipt.lineTo(right, bottom);
  const int teeth = 4;
  const double step = (right - left) / (2 * teeth);
  for (int i = 1; i <= 2 * teeth; ++i) {
    receipt.lineTo(right - i * step, (i % 2 == 1) ? bottom - tooth : bottom);
  }
  receipt.closeSubpath();
  p.setBrush(kWhite);
  p.drawPath(receipt);

  draw_c_plus(p, kRed, CPlus{.c_x = 103, .cy = 102, .r = 28, .plus_x = 158, .arm = 19, .stroke = 15});

  // Two printed lines below the mark.
  QPen line(kRed, 11, Qt::SolidLine, Qt::RoundCap);
  p.setPen(line);
  p.drawLine(QPointF(88, 156), QPointF(168, 156));
  p.drawLine(QPointF(88, 180), QPointF(138, 180));
  return image;
}

QByteArray png_bytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void put16(QByteArray& out, quint16 v) {
  const quint16 le = qToLittleEndian(v);
  out.append(reinterpret_cast<const char*>(&le), 2);
}
void put32(QByteArray& out, quint32 v) {
  const quint32 le = qToLittleEndian(v);
  out.append(reinterpret_cast<const char*>(&le), 4);
}

// An ICO file whose images are PNG streams (supported by Windows since Vista).
QByteArray ico(const std::vector<std::pair<int, QByteArray>>& images) {
  QByteArray out;
  put16(out, 0);  // reserved
  put16(out, 1);  // icon
  put16(out, static_cast<quint16>(images.size()));
  quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
  for (const auto& [size, png] : images) {
    out.append(static_cast<char>(size >= 256 ? 0 : size));  // 0 means 256
    out.append(static_cast<char>(size >= 256 ? 0 : size));
    out.append('\0');  // no palette
    out.append('\0');  // reserved
    put16(out, 1);     // planes
    put16(out, 32);    // bits per pixel
    put32(out, static_cast<quint32>(png.size()));
    put32(out, offset);
    offset += static_cast<quint32>(png.size());
  }
  for (const auto& image : images) out.append(image.second);
  return out;
}

bool write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  std::vector<std::pair<int, QByteArray>> images;
  for (int size : {16, 24, 32, 48, 64, 256}) {
    const QByteArray png = png_bytes(draw(size));
    const QString name = QStringLiteral("%1/%2x%2.png").arg(dir).arg(size);
    if (png.isEmpty() || !write(name, png)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
      return 1;
    }
    images.emplace_back(size, png);
  }
  if (!write(dir + QStringLiteral("/icon.ico"), ico(images))) {
    std::fprintf(stderr, "cannot write icon.ico\n");
    return 1;
  }
  return 0;
}
