// Parsing of the menu catalogue reply of a large store, as Read_메뉴 does it
// once the reply is in: count the records and build the table. Each menu
// carries three option groups with eight options. The time must grow
// linearly with the number of menus.
#include <benchmark/benchmark.h>

#include "common/misc.h"
#include "common/reply.h"
#include "menu/menu_loader.h"
#include "store_data.h"

namespace {

using namespace kiosk;

QString LargeCatalogue(int menus) {
  store::StoreData d;
  for (int i = 0; i < menus; ++i) {
    store::MenuItem m;
    m.num = QString::number(100000 + i);
    m.tags[QStringLiteral("title")] = QStringLiteral("메뉴 %1 플러스+세트").arg(i);
    m.tags[QStringLiteral("price")] = QString::number(5000 + (i % 50) * 100);
    m.tags[QStringLiteral("category")] = QStringLiteral("분류 %1").arg(i % 12);
    m.tags[QStringLiteral("printtext")] = QStringLiteral("주방;;");
    m.tags[QStringLiteral("infotext1")] = QStringLiteral("설명 첫 줄\r\n둘째 줄");
    m.groups = {
        {QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("맵기"), QStringLiteral("1"),
         {{QStringLiteral("순한맛"), QStringLiteral("0")}, {QStringLiteral("보통"), QStringLiteral("0")},
          {QStringLiteral("매운맛"), QStringLiteral("0")}}},
        {QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("추가"), QStringLiteral("0"),
         {{QStringLiteral("공기밥"), QStringLiteral("1000")}, {QStringLiteral("치즈"), QStringLiteral("1500")},
          {QStringLiteral("계란"), QStringLiteral("1000")}, {QStringLiteral("김"), QStringLiteral("500")}}},
        {QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("포장"), QStringLiteral("0"),
         {{QStringLiteral("포장 용기"), QStringLiteral("500")}}},
    };
    d.menus.push_back(m);
  }
  return store::MenuReply(d, QStringLiteral("전체"));
}

void BM_ReadMenuParsing(benchmark::State& state) {
  const int menus = int(state.range(0));
  const QString reply = LargeCatalogue(menus);
  int rows = 0;
  for (auto _ : state) {
    const int32_t n = ToLong(CountDelimiters(reply, QStringLiteral("<menubrr>")));
    MenuTable table = ParseMenuReply(reply, n);
    benchmark::DoNotOptimize(table);
    rows = table.RowCount();
    // Releasing the table is not parsing; it is timed on its own below.
    state.PauseTiming();
    table = {};
    state.ResumeTiming();
  }
  if (rows != menus) state.SkipWithError("wrong row count");
  state.SetComplexityN(menus);
  state.counters["reply_MB"] = double(reply.size()) * 2 / 1e6;
  state.counters["us_per_menu"] = benchmark::Counter(double(menus), benchmark::Counter::kIsIterationInvariantRate |
                                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadMenuParsing)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The baseline: one plain pass over the reply, counting its records. It
// shows how much of the growth from 500 to 5,000 menus comes from the reply
// no longer fitting the processor's cache rather than from the parser.
void BM_ScanReply(benchmark::State& state) {
  const QString reply = LargeCatalogue(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CountDelimiters(reply, QStringLiteral("<menubrr>")));
}
BENCHMARK(BM_ScanReply)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// Releasing a loaded table, which the next load does before it keeps the new one.
void BM_ReleaseMenuTable(benchmark::State& state) {
  const QString reply = LargeCatalogue(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    MenuTable table = ParseMenuReply(reply);
    state.ResumeTiming();
    table = {};
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_ReleaseMenuTable)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
