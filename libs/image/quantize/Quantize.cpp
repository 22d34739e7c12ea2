/*
 * Turns a 24-bit picture into one of 8, 4 or 1 bits per pixel. QuantizeImage checks the picture,
 * asks the installed prompt for a choice and passes it to QuantizeImageWithChoice. That maps the
 * pixels to a ramp of greys or, at 8 bits, to a palette drawn from the picture by an octree, whose
 * build, reduce and palette must run in that order before MapToPalette. The new block replaces the
 * old one as the last step, so a refusal leaves the image as it was.
 */
#include "libs/image/quantize/DitherChoice.h"
#include "libs/image/quantize/IMGDitherTypeDlg.h"

#include "libs/image/Dib.h"
#include "libs/image/Image.h"
#include "libs/image/ImageFunctions.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

using namespace image_detail;

namespace {

std::atomic<DitherPrompt> g_prompt{&PromptWithDitherTypeDialog};

// The sums and count cover the pixels folded into this node itself; weight covers its whole
// subtree and is fixed once build ends. Bit c of mask tells that child c is still in the tree.
struct Node {
    int32_t blue = 0, green = 0, red = 0, count = 0, weight = 0;
    uint8_t mask = 0, index = 0;
};

struct HeapEntry {
    uint8_t level;
    uint16_t index;
};

constexpr uint32_t kLevelSize[6] = {1, 8, 64, 512, 4096, 32768};

// The octree reduction's working state, made and freed by each reduction.
struct Octree {
    std::vector<Node> levels[6];
    std::vector<HeapEntry> heap; // from position 1
    uint32_t entries = 0;
    uint8_t paletteBlue[256] = {}, paletteGreen[256] = {}, paletteRed[256] = {};
    uint32_t paletteCount = 0;

    Octree()
    {
        for (int d = 0; d < 6; ++d)
            levels[d].resize(kLevelSize[d]);
        heap.resize(32768 + 1);
    }

    Node& at(const HeapEntry& e) { return levels[e.level][e.index]; }

    // Restores a heap with the lightest node at position 1, where the children of i are 2i and 2i
    // + 1. The moving entry is held aside and written once its place is found.
    void siftDown(uint32_t i)
    {
        HeapEntry moving = heap[i];
        int32_t w = at(moving).weight;
        while (i <= entries / 2) {
            uint32_t child = 2 * i;
            if (child + 1 <= entries && at(heap[child + 1]).weight < at(heap[child]).weight)
                ++child;
            if (w <= at(heap[child]).weight)
                break;
            heap[i] = heap[child];
            i = child;
        }
        heap[i] = moving;
    }

    // Each step adds one bit of blue, green and red as an octal digit, top bit first, so dividing
    // by 8 gives the parent. Pure blue 255 gives five digits of 4, or 18724.
    static uint32_t Leaf(const uint8_t* bgr)
    {
        uint32_t index = 0;
        for (int b = 7; b >= 3; --b)
            index = index * 8 + (((bgr[0] >> b) & 1) << 2) + (((bgr[1] >> b) & 1) << 1) + ((bgr[2] >> b) & 1);
        return index;
    }

    void build(const std::vector<uint8_t>& pixels)
    {
        for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
            Node& leaf = levels[5][Leaf(&pixels[i])];
            leaf.blue += pixels[i];
            leaf.green += pixels[i + 1];
            leaf.red += pixels[i + 2];
            ++leaf.count;
        }
        for (uint32_t k = 0; k < kLevelSize[5]; ++k) {
            Node& leaf = levels[5][k];
            if (!leaf.count)
                continue;
            leaf.weight = leaf.count;
            heap[++entries] = {5, static_cast<uint16_t>(k)};
            uint32_t child = k;
            for (int d = 4; d >= 0; --d) {
                Node& parent = levels[d][child / 8];
                parent.weight += leaf.count;
                parent.mask = static_cast<uint8_t>(parent.mask | (1u << (child % 8)));
                child /= 8;
            }
        }
        for (uint32_t i = entries; i >= 1; --i)
            siftDown(i);
    }

    // Folds the lightest node into its parent until few enough are left. A parent in the heap
    // outweighs its remaining descendants, so they are folded before it.
    void reduce(uint32_t maxColors)
    {
        while (entries > maxColors) {
            HeapEntry top = heap[1];
            if (top.level == 0)
                break;
            HeapEntry parentEntry{static_cast<uint8_t>(top.level - 1), static_cast<uint16_t>(top.index / 8)};
            Node& node = at(top);
            Node& parent = at(parentEntry);
            // A parent that already holds pixels has its own heap entry, so the number of colours
            // falls by one; otherwise the parent takes over the child's place and the number
            // stays.
            if (parent.count > 0)
                heap[1] = heap[entries--];
            else
                heap[1] = parentEntry;
            parent.count += node.count;
            parent.blue += node.blue;
            parent.green += node.green;
            parent.red += node.red;
            // The folded node keeps its sums; clearing its bit is what keeps palette from visiting
            // it.
            parent.mask = static_cast<uint8_t>(parent.mask & ~(1u << (top.index % 8)));
            siftDown(1);
        }
    }

    void palette(uint32_t level, uint32_t index)
    {
        Node& n = levels[level][index];
        for (int c = 7; c >= 0; --c) {
            if (level < 5 && (n.mask & (1u << c)))
                palette(level + 1, index * 8 + static_cast<uint32_t>(c));
        }
        if (n.count > 0 && paletteCount < 256) {
            n.index = static_cast<uint8_t>(paletteCount);
            // The mean is rounded to nearest: a sum of 10 over 4 pixels gives 3.
            paletteBlue[paletteCount] = static_cast<uint8_t>((n.blue + n.count / 2) / n.count);
            paletteGreen[paletteCount] = static_cast<uint8_t>((n.green + n.count / 2) / n.count);
            paletteRed[paletteCount] = static_cast<uint8_t>((n.red + n.count / 2) / n.count);
            ++paletteCount;
        }
    }
};

uint8_t Clamp(int v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Serpentine error diffusion onto the palette, with a cache of nearest colours per 5-bit cell.
void MapToPalette(const Octree& tree, const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                  std::vector<uint8_t>& indices)
{
    std::vector<int16_t> cache(32768, -1);
    // One spare pixel at either end takes the error pushed past the edge.
    std::vector<int16_t> rowA(3 * width + 6, 0), rowB(3 * width + 6, 0);
    int16_t* cur = rowA.data();
    int16_t* next = rowB.data();
    for (uint32_t y = 0; y < height; ++y) {
        bool leftToRight = (y % 2) == 0;
        for (uint32_t step = 0; step < width; ++step) {
            uint32_t x = leftToRight ? step : width - 1 - step;
            const uint8_t* px = &pixels[(uint64_t{y} * width + x) * 3];
            int16_t* slot = cur + 3 * (x + 1);
            int adj[3];
            // Errors are stored whole and halved here, so one half goes to the next pixel and one
            // to the pixel below.
            for (int c = 0; c < 3; ++c)
                adj[c] = Clamp(px[c] + (slot[c] >> 1));
            uint32_t cell = ((adj[0] >> 3) << 10) | ((adj[1] >> 3) << 5) | (adj[2] >> 3);
            if (cache[cell] < 0) {
                // The search uses the middle of the cell, so the result does not depend on which
                // pixel came first: 103 is looked up as 100. No distance can reach the starting
                // 200000, as three times 255 squared is 195075.
                int cb = (adj[0] & ~7) + 4, cg = (adj[1] & ~7) + 4, cr = (adj[2] & ~7) + 4;
                int best = 200000;
                int16_t bestIndex = 0;
                for (uint32_t i = 0; i < tree.paletteCount; ++i) {
                    int db = cb - tree.paletteBlue[i], dg = cg - tree.paletteGreen[i], dr = cr - tree.paletteRed[i];
                    int d = db * db + dg * dg + dr * dr;
                    if (d < best) {
                        best = d;
                        bestIndex = static_cast<int16_t>(i);
                    }
                }
                cache[cell] = bestIndex;
            }
            uint32_t index = static_cast<uint32_t>(cache[cell]);
            indices[uint64_t{y} * width + x] = static_cast<uint8_t>(index);
            const uint8_t chosen[3] = {tree.paletteBlue[index], tree.paletteGreen[index], tree.paletteRed[index]};
            int16_t* ahead = cur + 3 * (leftToRight ? x + 2 : x);
            for (int c = 0; c < 3; ++c) {
                auto err = static_cast<int16_t>(std::clamp(adj[c] - chosen[c], -20, 20));
                // Plain assignment, as this row may still hold values from two rows back; the
                // pixel ahead already carries the error from above, so there the error is added.
                next[3 * (x + 1) + c] = err;
                ahead[c] = static_cast<int16_t>(ahead[c] + err);
            }
        }
        std::swap(cur, next);
    }
}

} // namespace

void SetDitherPrompt(DitherPrompt prompt)
{
    g_prompt = prompt;
}

int QuantizeImageWithChoice(Image* image, const DitherChoice& choice)
{
    if (!image || !image->get_dib())
        return 0;
    if (choice.bitDepth != 8 && choice.bitDepth != 4 && choice.bitDepth != 1)
        return 0;
    bool optimized = choice.bitDepth == 8 && choice.optimized;
    if (optimized && (choice.colors < 1 || choice.colors > 255))
        return 0;
    void* dib = image->get_dib();
    DibHeader h = ReadDibHeader(dib);
    if (h.planes != 1 || h.bitCount != 24 || h.compression != 0 || h.width <= 0 || h.height <= 0)
        return 0;
    uint32_t width = static_cast<uint32_t>(h.width), height = static_cast<uint32_t>(h.height);
    std::vector<uint8_t> pixels(uint64_t{width} * height * 3);
    // Drops the row padding. Rows go by their number in the block both here and when written back,
    // so the picture keeps its orientation.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(&pixels[uint64_t{y} * width * 3], DibRow(dib, y), uint64_t{width} * 3);

    uint32_t depth = static_cast<uint32_t>(choice.bitDepth);
    uint32_t levels = 1u << depth;
    std::vector<uint8_t> indices(uint64_t{width} * height);
    DibPtr out = NewDib(h.width, h.height, static_cast<uint16_t>(depth), levels);
    if (!out)
        return 0;
    if (optimized) {
        auto tree = std::make_unique<Octree>();
        tree->build(pixels);
        tree->reduce(static_cast<uint32_t>(choice.colors));
        tree->palette(0, 0);
        MapToPalette(*tree, pixels, width, height, indices);
        for (uint32_t i = 0; i < tree->paletteCount; ++i)
            SetDibColor(out.get(), i, tree->paletteRed[i], tree->paletteGreen[i], tree->paletteBlue[i]);
    } else {
        for (size_t i = 0; i < indices.size(); ++i) {
            // The weights add up to 1000, so grey stays within 0 to 255. At 16 levels a grey of
            // 200 gets index 12, whose palette colour is 192.
            uint32_t grey = (114u * pixels[3 * i] + 587u * pixels[3 * i + 1] + 299u * pixels[3 * i + 2]) / 1000u;
            indices[i] = static_cast<uint8_t>(grey * levels / 256);
        }
        for (uint32_t i = 0; i < levels; ++i) {
            auto g = static_cast<uint8_t>(i * 256 / levels);
            SetDibColor(out.get(), i, g, g, g);
        }
    }
    DibHeader oh = ReadDibHeader(out.get());
    oh.clrImportant = levels;
    WriteDibHeader(out.get(), oh);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = DibRow(out.get(), y);
        const uint8_t* src = &indices[uint64_t{y} * width];
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t bit = x * depth;
            // The leftmost pixel goes in the highest bits: at 4 bits, pixel 0 is shifted by 4 and
            // pixel 1 by 0. The rows must start zeroed, as bits are only added.
            row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (src[x] << (8 - depth - bit % 8)));
        }
    }
    image->detach();
    image->attach(out.release());
    return 1;
}

extern "C" int QuantizeImage(Image* image)
{
    if (!image || !image->get_dib())
        return 0;
    DibHeader h = ReadDibHeader(image->get_dib());
    if (h.planes != 1 || h.bitCount != 24 || h.compression != 0)
        return 0;
    // Read once, so the null test and the call see the same pointer even if SetDitherPrompt runs
    // in between.
    DitherPrompt prompt = g_prompt;
    DitherChoice choice;
    if (!prompt || !prompt(choice))
        return 0;
    return QuantizeImageWithChoice(image, choice);
}
