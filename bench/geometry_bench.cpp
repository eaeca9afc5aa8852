// The per-frame geometry paths: frustum culling of terrain nodes and objects, and the 2:1
// filters that build surface texture levels while riding.
#include "core/Bitmap.h"
#include "core/View.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

View MakeView() {
    View view;
    View::SetCamera(view, vec3::RotateAboutAxis(XAxis, YAxis, 0.4f), YAxis, {120, 40, -300});
    View::SetFrustum(view, 97.0f, 1024, 768, 1024, 768);
    return view;
}

// Centres on a grid around the camera, as the terrain's nodes lie.
std::vector<vec3> GridCentres() {
    // 64 x 64 = 4096 centres, 64 units apart at height 0, running from -2048 to 1984 in x and z.
    std::vector<vec3> centres;
    for (int z = -32; z < 32; ++z)
        for (int x = -32; x < 32; ++x) centres.push_back({x * 64.0f, 0.0f, z * 64.0f});
    return centres;
}

void BM_ClassifySphereSq(benchmark::State& state) {
    View view = MakeView();
    // The view's planes are copied and transformed once, before the timing, so the loop tests
    // world-space centres directly and view keeps its own planes.
    View::Plane world[View::PlaneCount];
    for (int k = 0; k < View::PlaneCount; ++k) world[k] = view.planes[k];
    View::TransformPlanes(world, view.worldToCamera);
    std::vector<vec3> centres = GridCentres();
    for (auto _ : state) {
        int visible = 0;
        for (const vec3& c : centres) visible += View::ClassifySphereSq(c, world, 0, 45.0f * 45.0f) != View::Outside;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(centres.size()));
}
BENCHMARK(BM_ClassifySphereSq);

void BM_ClassifyBox(benchmark::State& state) {
    View view = MakeView();
    std::vector<vec3> centres = GridCentres();
    // Half extents: each box is 64 x 40 x 64, so neighbours on the 64-unit grid just touch.
    const vec3 half = {32, 20, 32};
    for (auto _ : state) {
        int visible = 0;
        for (const vec3& c : centres) visible += View::ClassifyBox(c - half, c + half, view, 0) != View::Outside;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(centres.size()));
}
BENCHMARK(BM_ClassifyBox);

// A whole level chain from size x size down to 1 x 1.
template <void (*Filter)(int, int, const uint32_t*, uint32_t*)>
void BM_HalveChain(benchmark::State& state) {
    // A power of two, so that halving meets every level exactly: 64 takes 6 filter calls, 256
    // takes 8.
    const int size = static_cast<int>(state.range(0));
    std::vector<uint32_t> a(static_cast<size_t>(size) * size), b(a.size());
    // The product is cut to 32 bits, giving varied pixels that are the same on every run.
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint32_t>(i * 2654435761u);
    for (auto _ : state) {
        uint32_t* source = a.data();
        uint32_t* destination = b.data();
        for (int s = size; s > 1; s /= 2) {
            Filter(s, s, source, destination);
            // The level just written becomes the next input, so two buffers serve the whole chain
            // and source ends on the 1 x 1 result.
            std::swap(source, destination);
        }
        benchmark::DoNotOptimize(source);
    }
    // Counts only the pixels of the top level. For size 64 that is 4096, while the six passes
    // together read 5460.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(size) * size);
}
BENCHMARK_TEMPLATE(BM_HalveChain, Bitmap::Halve)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_HalveChain, Bitmap::HalveFiltered)->Arg(64)->Arg(256);

}  // namespace
