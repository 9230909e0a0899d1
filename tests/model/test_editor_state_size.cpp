// The whole editor state has to stay small: counted through a global operator new that tallies
// what this program allocates while the counting is switched on for the calling thread.
#include "model/EditorState.h"

#include <QTest>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>

namespace {

std::atomic<long long> g_allocated{0};
std::atomic<long long> g_freed{0};
thread_local bool t_counting = false;

// A header in front of every block remembers its size, so that unsized deletes count too.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted_alloc(std::size_t size)
{
    void* block = std::malloc(size + kHeader);
    if (block == nullptr)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    if (t_counting)
        g_allocated += static_cast<long long>(size);
    return static_cast<char*>(block) + kHeader;
}

void counted_free(void* p) noexcept
{
    if (p == nullptr)
        return;
    void* block = static_cast<char*>(p) - kHeader;
    if (t_counting)
        g_freed += static_cast<long long>(*static_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return counted_alloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_free(p); }

class TestEditorStateSize : public QObject {
    Q_OBJECT

private slots:
    void counter_sees_allocations()
    {
        // Without this the bound below could pass with a counter that counts nothing.
        g_allocated = 0;
        t_counting = true;
        // A call of the function itself, which the compiler may not leave out as it may a new-expression.
        void* block = ::operator new(100000);
        t_counting = false;
        const long long seen = g_allocated;
        ::operator delete(block);
        QCOMPARE(seen, 100000LL);
    }

    void editor_state_stays_under_two_and_a_half_megabytes()
    {
        g_allocated = 0;
        g_freed = 0;
        std::optional<quarnel::EditorState> state;
        t_counting = true;
        state.emplace();
        // Start-up and a new map must not grow it either.
        quarnel::NullProgressSink none;
        state->mark_map_empty(none);
        state->clear_elevation(none);
        state->fill_new_map(none);
        for (int y = 1; y <= 320; ++y)
            state->apply_element_to_cell(1, y, 4, 32);
        // The two grids are taken zeroed from the system (calloc), past this counter: they count
        // as the state holds them, and the counter sees everything else.
        const long long total = g_allocated + static_cast<long long>(sizeof(quarnel::EditorState))
                                + static_cast<long long>(state->terrain.cells().size_bytes())
                                + static_cast<long long>(state->elevation.bytes().size_bytes());
        state.reset();
        t_counting = false;
        qInfo("EditorState: %lld bytes (%zu of them the object itself)", total, sizeof(quarnel::EditorState));
        QVERIFY2(total < 2'500'000, qPrintable(QString::number(total)));
        QCOMPARE(g_freed.load(), g_allocated.load());
    }
};

QTEST_APPLESS_MAIN(TestEditorStateSize)
#include "test_editor_state_size.moc"
