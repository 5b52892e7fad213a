// Parse and merge of a large house-advert feed, as the manager does after each download.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "promo/HouseAdFeed.h"

namespace {

std::string MakeFeed(int adverts, int stampShift) {
    std::string s = "<?xml version=\"1.0\"?><adverts><container slotid=\"showingHouseAds\"/>";
    for (int i = 0; i < adverts; ++i)
        s += "<ad updatetime=\"" + std::to_string(1 + (i % 2) * stampShift) + "\" slotid=\"slot" +
             std::to_string(i) + "\" adurl=\"com.example.app" + std::to_string(i) +
             "\" imgurl=\"http://127.0.0.1:8765/ads/media/p" + std::to_string(i) +
             ".png\" hd=\"true\" x=\"1.5\" y=\"\" active=\"1\"/>";
    return s + "</adverts>";
}

// 10,000 adverts merged into a list holding the same slots, half of them with a new stamp.
void BM_ParseAndMergeTenThousandAdverts(benchmark::State& state) {
    const std::string first = MakeFeed(10000, 0);
    const std::string second = MakeFeed(10000, 1);
    auto base = promo::HouseAdFeed::Parse(first, 10000).adverts;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<promo::BQHouseAdPtr> list = base;
        state.ResumeTiming();
        auto parsed = promo::HouseAdFeed::Parse(second, 10000);
        promo::HouseAdFeed::Merge(list, parsed.adverts);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetLabel("feed of " + std::to_string(second.size() / 1024) + " KiB");
}
BENCHMARK(BM_ParseAndMergeTenThousandAdverts)->Unit(benchmark::kMillisecond);

}  // namespace
