// Parsing of the menu catalogue reply of a large store: each menu carries
// three option groups. The time must grow linearly with the number of menus.
#include <benchmark/benchmark.h>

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

void BM_ParseMenuReply(benchmark::State& state) {
  const int menus = int(state.range(0));
  const QString reply = LargeCatalogue(menus);
  for (auto _ : state) {
    MenuTable table = ParseMenuReply(reply);
    benchmark::DoNotOptimize(table);
  }
  state.SetComplexityN(menus);
  state.counters["reply_kB"] = double(reply.size() * 2) / 1024.0;
}
BENCHMARK(BM_ParseMenuReply)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
