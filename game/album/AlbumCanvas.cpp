/*
 * Shows the saved pictures as a scrolling grid with a single-picture view and a delete question
 * above it. A fixed pool of cells is reused: layout_cells places them over the rows at the current
 * scroll and asks for thumbnails that are not cached. A background queue reads the files, and
 * update collects the results, turns them into textures and lays the cells out again. Opening
 * takes the entry list from the store, and cells, view and deletion then work by index into that
 * list.
 */
#include "game/album/AlbumCanvas.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/texture.h"
#include "engine/scene/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace lacq::game {
namespace {

constexpr size_t kThumbsKept = 48;        // about eight rows of thumbnails stay decoded
constexpr size_t kRequestsAtOnce = 4;     // the worker's queue stays short, so new rows come first
constexpr int kRowsAhead = 1;             // rows beyond the view that are read before they show
constexpr float kDragStart = 24;          // reference pixels before a press becomes a drag
constexpr float kSlowDown = 3.5f;         // how fast a flung grid comes to rest (per second)
const Color kWaiting{1.0f, 0.93f, 0.96f, 1.0f};

// Accepts an unset object, and leaves one alone that is already in the wanted state.
void set_shown(SceneObject* o, bool shown) {
    if (o && o->active_self() != shown) o->set_active(shown);
}

Sprite sprite_of(std::shared_ptr<Texture> texture, const std::string& name) {
    Sprite s;
    // The size is read before the texture is moved away below, which leaves the parameter empty.
    s.rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    s.pivot = {0.5f, 0.5f};
    s.texture = std::move(texture);
    s.name = name;
    return s;
}

}  // namespace

AlbumStore& AlbumCanvas::store() {
    if (!m_store) m_store.emplace(world().application().persistent_data_path());
    return *m_store;
}

void AlbumCanvas::awake() {
    // -1 marks a cell that shows no picture, so a tap on it does nothing.
    m_cell_picture.assign(Cells.size(), -1);
    set_shown(albumRoot, false);
}

void AlbumCanvas::on_destroy() {
    // What the worker still does finishes there; nothing waits for it here but the queue's end.
    m_pending.clear();
    // Dropping the pending records before the queue means a late result has nowhere to land.
    m_pending_picture.reset();
    m_worker.reset();
}

bool AlbumCanvas::is_open() const { return albumRoot && albumRoot->active_self(); }

int AlbumCanvas::cell_picture(int k) const {
    return k >= 0 && static_cast<size_t>(k) < m_cell_picture.size() ? m_cell_picture[static_cast<size_t>(k)] : -1;
}

void AlbumCanvas::open() {
    if (!m_worker) m_worker = std::make_unique<BackgroundQueue>();
    m_entries = store().entries();
    m_scroll = 0;
    m_velocity = 0;
    m_dragging = m_pressed = false;
    m_viewing = -1;
    set_shown(albumRoot, true);
    set_shown(albumView, false);
    set_shown(albumConfirm, false);
    set_shown(albumEmpty, m_entries.empty());
    layout_cells();
}

// Closes one layer per call, topmost first: the delete question, then the picture, then the album.
// False means the album was not open and the caller may use the press for something else.
bool AlbumCanvas::close_top() {
    if (!is_open()) return false;
    if (albumConfirm && albumConfirm->active_self()) {
        cancelDelete();
    } else if (albumView && albumView->active_self()) {
        set_shown(albumView, false);
        m_viewing = -1;
        // Without this, a whole picture that finishes late would still be put into the closed
        // view.
        m_pending_picture.reset();
        if (albumPicture) albumPicture->sprite = Sprite{};
    } else {
        set_shown(albumRoot, false);
        // Unfinished requests are forgotten, but the decoded thumbnails stay cached for the next
        // opening.
        m_pending.clear();
    }
    return true;
}

float AlbumCanvas::view_height() const {
    auto* rect = albumGrid ? albumGrid->get<ui::RectTransform>() : nullptr;
    return rect ? rect->height() : 0;
}

float AlbumCanvas::max_scroll() const {
    // Rounds up to whole rows: with 3 columns, say, 7 pictures give (7 + 3 - 1) / 3 = 3 rows.
    int rows = (static_cast<int>(m_entries.size()) + Columns - 1) / Columns;
    // Zero when the rows fit the view, which keeps the clamp in scroll_by from getting an upper
    // limit below its lower one.
    return std::max(0.0f, rows * CellStepY - view_height());
}

void AlbumCanvas::scroll_by(float dy) {
    float before = m_scroll;
    m_scroll = std::clamp(m_scroll + dy, 0.0f, max_scroll());
    if (m_scroll != before) layout_cells();
}

void AlbumCanvas::read_input() {
    Input* input = world().system<Input>();
    auto* canvas = object().get<ui::Canvas>();
    if (!input || !canvas) return;
    bool held, pressed;
    Vec2 at;
    // Touch comes before the pointer, and only the first touch counts.
    if (input->touch_in_use() && !input->touches().empty()) {
        const Touch& t = input->touches().front();
        at = t.position;
        pressed = t.phase == TouchPhase::Began;
        held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    } else {
        at = input->pointer_position();
        pressed = input->pointer_pressed();
        held = input->pointer_held();
    }
    float scale = canvas->scale_factor() > 0 ? canvas->scale_factor() : 1;
    // Divided by the canvas scale so that distances match CellStepY and kDragStart on every
    // screen: at scale 2, a move of 48 screen pixels is 24 units, not yet a drag, as the test
    // wants more than 24.
    float y = at.y / scale;  // reference pixels, up
    float dt = world().time().unscaled_delta_time();
    if (pressed) {
        auto* grid = albumGrid ? albumGrid->get<ui::RectTransform>() : nullptr;
        m_pressed = grid && grid->contains_world_point(at);
        m_dragging = false;
        // Cleared at the next press and not at release, because cell() may be called after the
        // finger is up and must still see that the press was a drag.
        m_press_moved = false;
        m_press_y = m_last_y = y;
        if (m_pressed) m_velocity = 0;
        return;
    }
    // A press that began outside the grid is ignored until the next one.
    if (!m_pressed) return;
    if (held) {
        if (!m_dragging && std::abs(y - m_press_y) > kDragStart) {
            m_dragging = true;
            m_press_moved = true;
        }
        if (m_dragging) {
            float dy = y - m_last_y;  // a finger moving up moves the grid up: later rows come
            scroll_by(dy);
            // Blends in 40 percent of the newest speed to smooth out jitter: from rest, two frames
            // at 1000 units per second give 400, then 640. A frame of zero length is skipped, as
            // it would divide by zero.
            if (dt > 0) m_velocity = 0.6f * m_velocity + 0.4f * (dy / dt);
        }
        // Followed even before the drag starts, so its first frame scrolls by that frame's move
        // and does not jump by the whole starting distance.
        m_last_y = y;
    } else {
        m_pressed = false;
        // A press that never became a drag leaves no speed; after a drag the speed is kept, and
        // update lets the grid glide.
        if (!m_dragging) m_velocity = 0;
        m_dragging = false;
    }
}

void AlbumCanvas::update() {
    if (!is_open()) return;
    // Without a thread the pictures are read here, a few milliseconds a frame.
    if (m_worker && !m_worker->threaded())
        m_worker->run_here(std::chrono::steady_clock::now() + std::chrono::milliseconds(4));
    collect_finished();
    // While the picture or the question is up, the grid takes no input, but a glide already under
    // way runs on.
    bool covered = (albumView && albumView->active_self()) || (albumConfirm && albumConfirm->active_self());
    if (!covered) read_input();
    if (!m_dragging && m_velocity != 0) {
        float dt = world().time().unscaled_delta_time();
        scroll_by(m_velocity * dt);
        // The exponential makes the slowdown independent of the frame rate: after one second about
        // 3 percent of the speed is left, so 1000 becomes about 30. The next line ends the glide
        // below 20 or at either end of the grid.
        m_velocity *= std::exp(-kSlowDown * dt);
        if (std::abs(m_velocity) < 20 || m_scroll <= 0 || m_scroll >= max_scroll()) m_velocity = 0;
    }
}

std::shared_ptr<Texture> AlbumCanvas::cached(const std::string& file) {
    for (auto it = m_thumbs.begin(); it != m_thumbs.end(); ++it)
        if (it->first == file) {
            // Moves the hit to the front, which keeps the list in order of last use for the
            // trimming in collect_finished. A splice leaves the iterator valid, so it can still be
            // read below.
            m_thumbs.splice(m_thumbs.begin(), m_thumbs, it);
            return it->second;
        }
    return nullptr;
}

void AlbumCanvas::request(const AlbumEntry& entry) {
    // A request refused here is not lost: when a pending read is collected, layout_cells runs
    // again and asks for what is still missing.
    if (!m_worker || m_pending.size() >= kRequestsAtOnce) return;
    for (const Pending& p : m_pending)
        if (p.file == entry.file) return;
    AlbumStore copy = store();
    m_pending.push_back(submit(entry, false));
}

AlbumCanvas::Pending AlbumCanvas::submit(const AlbumEntry& entry, bool whole) {
    AlbumStore copy = store();
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The job owns copies of the store and the entry and touches no member, so it can finish after
    // the list has changed or this object has gone.
    auto result = m_worker->submit([copy, entry, whole, done]() -> std::optional<Image> {
        std::string error;
        std::optional<Image> picture = whole ? copy.picture(entry, &error) : copy.thumbnail(entry, &error);
        if (!picture) log_warning("Album: '{}' cannot be read ({}); left out", entry.file, error);
        // Raised last, also when reading failed, so that a failed file is collected and left out
        // instead of staying pending.
        done->store(true);
        return picture;
    });
    return Pending{entry.file, std::move(result), std::move(done)};
}

void AlbumCanvas::leave_out(const std::string& file) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const AlbumEntry& e) { return e.file == file; });
    if (it == m_entries.end()) return;
    // Only the list in memory shrinks; the file is not deleted.
    m_entries.erase(it);
    set_shown(albumEmpty, m_entries.empty());
}

void AlbumCanvas::collect_finished() {
    bool changed = false;
    // The index moves on only past an unfinished request; an erase brings the next one to the same
    // place.
    for (size_t i = 0; i < m_pending.size();) {
        Pending& p = m_pending[i];
        if (!p.ready()) {
            ++i;
            continue;
        }
        std::optional<Image> thumb = p.result.get();
        if (thumb) {
            auto texture = std::make_shared<Texture>(*thumb);
            texture->set_name("album/" + p.file);
            m_thumbs.emplace_front(p.file, std::move(texture));
            // The 49th thumbnail pushes out the one used longest ago. A cell still showing it
            // keeps its texture alive through the sprite's shared pointer.
            if (m_thumbs.size() > kThumbsKept) m_thumbs.pop_back();
        } else {
            leave_out(p.file);
        }
        m_pending.erase(m_pending.begin() + static_cast<long>(i));
        changed = true;
    }
    if (m_pending_picture && m_pending_picture->ready()) {
        std::optional<Image> picture = m_pending_picture->result.get();
        // Copied before the reset below destroys the record that holds it.
        std::string file = m_pending_picture->file;
        m_pending_picture.reset();
        if (picture && albumPicture) {
            auto texture = std::make_shared<Texture>(*picture);
            albumPicture->sprite = sprite_of(std::move(texture), file);
            albumPicture->color = Color::white();
        } else if (!picture) {
            set_shown(albumView, false);
            m_viewing = -1;
            leave_out(file);
            changed = true;
        }
    }
    // One layout for all results of the frame; it also fills the freed request places.
    if (changed) layout_cells();
}

void AlbumCanvas::blank(int k, const std::string& file) {
    if (auto* image = Cells[static_cast<size_t>(k)] ? Cells[static_cast<size_t>(k)]->get<ui::Image>() : nullptr) {
        // A soft blank under the picture's name until its thumbnail is in.
        image->sprite = Sprite{};
        // Set after the sprite is replaced, which would otherwise clear the name again.
        image->sprite.name = file;
        image->color = kWaiting;
    }
}

void AlbumCanvas::layout_cells() {
    if (m_cell_picture.size() != Cells.size()) m_cell_picture.assign(Cells.size(), -1);
    int rows_in_pool = static_cast<int>(Cells.size()) / Columns;
    int first_row = static_cast<int>(std::floor(m_scroll / CellStepY));
    for (int k = 0; k < static_cast<int>(Cells.size()); ++k) {
        SceneObject* cell = Cells[static_cast<size_t>(k)];
        if (!cell) continue;
        // With 3 columns and first row 2, for example, cell 4 falls in row 2 + 1 = 3, column 1,
        // and so shows entry 3 * 3 + 1 = 10.
        int row = first_row + k / Columns, col = k % Columns;
        int index = row * Columns + col;
        // The row test hides cells left over when the pool is no multiple of the columns: of 20
        // cells in 3 columns, 6 rows are used and the last 2 stay hidden.
        bool shown = row < first_row + rows_in_pool && index < static_cast<int>(m_entries.size());
        set_shown(cell, shown);
        if (!shown) {
            m_cell_picture[static_cast<size_t>(k)] = -1;
            continue;
        }
        // Columns are centred on the grid, with 3 of them at -1, 0 and 1 steps; rows go down from
        // the top and rise as the scroll grows.
        if (auto* rect = cell->get<ui::RectTransform>())
            rect->anchored_position = {(static_cast<float>(col) - (Columns - 1) / 2.0f) * CellStepX,
                                       -static_cast<float>(row) * CellStepY + m_scroll};
        const AlbumEntry& entry = m_entries[static_cast<size_t>(index)];
        auto* image = cell->get<ui::Image>();
        if (std::shared_ptr<Texture> thumb = cached(entry.file)) {
            // The sprite is rebuilt only when the texture differs, as this runs on every scroll
            // step.
            if (image && image->sprite.texture != thumb) {
                image->sprite = sprite_of(thumb, entry.file);
                image->color = Color::white();
            }
        } else {
            // Blanked only when the cell changes to another entry, not on each layout while it
            // waits.
            if (m_cell_picture[static_cast<size_t>(k)] != index) blank(k, entry.file);
            request(entry);
        }
        m_cell_picture[static_cast<size_t>(k)] = index;
    }
    // The rows just past the view, so a slow scroll finds them ready.
    int last = std::min(static_cast<int>(m_entries.size()), (first_row + rows_in_pool + kRowsAhead) * Columns);
    // Comes after the visible cells, so those get the few request places first.
    for (int i = (first_row + rows_in_pool) * Columns; i < last; ++i)
        if (!cached(m_entries[static_cast<size_t>(i)].file)) request(m_entries[static_cast<size_t>(i)]);
}

void AlbumCanvas::cell(int k) {
    if (m_press_moved) return;  // the end of a drag, not a tap
    int index = cell_picture(k);
    // The list may have become shorter since the cell was laid out.
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return;
    show_picture(index);
}

void AlbumCanvas::show_picture(int index) {
    const AlbumEntry& entry = m_entries[static_cast<size_t>(index)];
    m_viewing = index;
    set_shown(albumView, true);
    if (albumDate) albumDate->set_text(AlbumStore::date_text(entry.saved));
    if (albumPicture) {
        // The thumbnail until the whole picture is read.
        if (std::shared_ptr<Texture> thumb = cached(entry.file)) albumPicture->sprite = sprite_of(thumb, entry.file);
        else albumPicture->sprite = Sprite{};
    }
    if (!m_worker) m_worker = std::make_unique<BackgroundQueue>();
    AlbumStore copy = store();
    // Replaces an earlier whole-picture request, so an older picture that finishes late cannot
    // appear in this view.
    m_pending_picture = submit(entry, true);
}

void AlbumCanvas::askDelete() {
    if (m_viewing >= 0) set_shown(albumConfirm, true);
}

void AlbumCanvas::cancelDelete() { set_shown(albumConfirm, false); }

void AlbumCanvas::confirmDelete() {
    set_shown(albumConfirm, false);
    if (m_viewing < 0 || static_cast<size_t>(m_viewing) >= m_entries.size()) return;
    // Copied, because the erase below destroys the entry while the name is still needed for the
    // cache.
    std::string file = m_entries[static_cast<size_t>(m_viewing)].file;
    std::string error;
    // When the store cannot delete the file, the entry stays listed and the picture stays open.
    if (!store().remove(file, &error)) {
        log_error("Album: '{}' cannot be deleted ({})", file, error);
        return;
    }
    m_thumbs.remove_if([&](const auto& t) { return t.first == file; });
    m_entries.erase(m_entries.begin() + m_viewing);
    m_viewing = -1;
    m_pending_picture.reset();
    set_shown(albumView, false);
    set_shown(albumEmpty, m_entries.empty());
    // The list may have lost a row: with 3 columns, going from 10 pictures to 9 takes the rows
    // from 4 to 3, and the old scroll could lie past the new end.
    m_scroll = std::min(m_scroll, max_scroll());
    layout_cells();
}

void AlbumCanvas::reflect(scene::Reflector<AlbumCanvas>& r) {
    r.field("albumRoot", &AlbumCanvas::albumRoot);
    r.field("albumGrid", &AlbumCanvas::albumGrid);
    r.field("Cells", &AlbumCanvas::Cells);
    r.field("albumEmpty", &AlbumCanvas::albumEmpty);
    r.field("albumView", &AlbumCanvas::albumView);
    r.field("albumPicture", &AlbumCanvas::albumPicture);
    r.field("albumDate", &AlbumCanvas::albumDate);
    r.field("albumConfirm", &AlbumCanvas::albumConfirm);
    r.op("open", &AlbumCanvas::open);
    r.op("Back", &AlbumCanvas::Back);
    r.op("cell", &AlbumCanvas::cell);
    r.op("askDelete", &AlbumCanvas::askDelete);
    r.op("confirmDelete", &AlbumCanvas::confirmDelete);
    r.op("cancelDelete", &AlbumCanvas::cancelDelete);
}

}  // namespace lacq::game
