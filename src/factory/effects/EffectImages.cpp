#include "factory/effects/EffectImages.h"

#include <QMutex>
#include <QMutexLocker>

#include <sys/mman.h>

#include <cstdlib>
#include <deque>
#include <utility>

namespace {

// Pictures below this go to QImage's own memory: glibc keeps blocks this small warm by itself.
constexpr std::size_t kPooledMinimum = std::size_t(1) << 20;
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kPoolBlocks = 4;

struct Block {
    void* data = nullptr;
    std::size_t capacity = 0;
};

class BlockPool {
public:
    // A block of at least `bytes`; one kept here when it is not a quarter larger than a fresh one.
    Block take(std::size_t bytes) {
        const std::size_t capacity = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        {
            const QMutexLocker lock(&m_mutex);
            for (auto it = m_free.begin(); it != m_free.end(); ++it) {
                if (it->capacity >= bytes && it->capacity <= capacity + bytes / 4) {
                    const Block block = *it;
                    m_free.erase(it);
                    m_bytes -= block.capacity;
                    return block;
                }
            }
        }
        void* data = std::aligned_alloc(kHugePage, capacity);
        if (data == nullptr) {
            return {};
        }
        // Advice only: without huge pages the block works the same.
        (void)madvise(data, capacity, MADV_HUGEPAGE);
        return {data, capacity};
    }

    void give(Block block) {
        std::deque<Block> dropped;
        {
            const QMutexLocker lock(&m_mutex);
            m_free.push_front(block);
            m_bytes += block.capacity;
            while (m_free.size() > kPoolBlocks || m_bytes > kEffectPoolBytes) {
                dropped.push_back(m_free.back());
                m_bytes -= m_free.back().capacity;
                m_free.pop_back();
            }
        }
        for (const Block& old : dropped) {
            std::free(old.data);
        }
    }

    std::size_t bytes() {
        const QMutexLocker lock(&m_mutex);
        return m_bytes;
    }

private:
    QMutex m_mutex;
    std::deque<Block> m_free;  // most recently given back first
    std::size_t m_bytes = 0;
};

// Never destroyed: images handed out may outlive every static.
BlockPool& pool() {
    static auto* instance = new BlockPool;
    return *instance;
}

void giveBack(void* info) {
    auto* block = static_cast<Block*>(info);
    pool().give(*block);
    delete block;
}

}  // namespace

QImage newEffectImage(QSize size, QImage::Format format) {
    if (size.isEmpty()) {
        return {};
    }
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // QImage's own row alignment: whole 32-bit words.
    const qsizetype stride = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
    const std::size_t bytes = std::size_t(stride) * std::size_t(size.height());
    if (bytes < kPooledMinimum) {
        return QImage(size, format);
    }
    const Block block = pool().take(bytes);
    if (block.data == nullptr) {
        return {};
    }
    return QImage(static_cast<uchar*>(block.data), size.width(), size.height(), stride, format,
                  giveBack, new Block(block));
}

std::size_t effectPoolBytes() {
    return pool().bytes();
}
