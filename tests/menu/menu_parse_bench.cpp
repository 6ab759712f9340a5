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
  store::UseGeneratedCatalogue(d, menus);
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
