// Writes the large landlord's data file (made once and cached) to the path given, so that it can
// be opened in the programs or by hand.
//
//   large_landlord_file <path> [houses] [billing day]
#include <QCoreApplication>
#include <cstdio>

#include "large_landlord.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: large_landlord_file <path> [houses] [billing day]\n");
    return 2;
  }
  bench::LargeLandlordOptions options;
  if (argc > 2) {
    options.houses = QByteArray(argv[2]).toInt();
    options.vacant = options.houses / 10;
  }
  if (argc > 3) options.billingDay = QByteArray(argv[3]).toInt();
  bench::MakeLargeLandlordFile(QString::fromLocal8Bit(argv[1]), options);
  std::printf("%s (cached as %s)\n", argv[1], qPrintable(bench::LargeLandlordCacheFile(options)));
  return 0;
}
