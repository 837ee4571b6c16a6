#include "lab/outputs/lesson_data.h"

#include <cstdio>
#include <iterator>

#include "lab/formats/deflate.h"
#include "lab/formats/json_text.h"
#include "lab/formats/key_words.h"
#include "lab/outputs/own_page.h"
#include "lab/run/routine_notes.h"
#include "lab/run/routine_source.h"
#include "lab/view/sound_model.h"
#include "lab/view/watch_layout.h"
#include "terminal/cp437.h"
#include "terminal/palette.h"

namespace ravelbox::lab {

namespace {

void field(std::string& json, const char* name, long long n) {
    json += ",\"";
    json += name;
    json += "\":";
    append_number(json, n);
}

void cost_json(std::string& json, const char* name, const cost_row& cost) {
    json += ",\"";
    json += name;
    json += "\":[" + json_string(cost.best) + "," + json_string(cost.average) + "," +
            json_string(cost.worst) + "]";
}

// What the routine does and costs, for the text above its panel; null for
// a routine without a note.
std::string notes_json(const algorithm_row& row) {
    const routine_note* note = note_of(row.code_name);
    if (note == nullptr) return "null";
    std::string json =
        "{\"source\":" + json_string(row.help) + ",\"seen\":" + json_string(note->seen);
    cost_json(json, "comparisons", note->comparisons);
    json += ",\"moved\":" + json_string(note->moved);
    cost_json(json, "moves", note->moves);
    return json + ",\"why\":" + json_string(note->why) + "}";
}

// A run's figures and its log, deflated: the player decodes the very bytes
// the held run keeps.
std::string run_json(const held_run& run, int code) {
    const run_counts& counts = run.final_counts();
    std::string json = "{\"name\":" + json_string(run.row().name) +
                       ",\"code_name\":" + json_string(run.row().code_name) + ",\"key\":\"" +
                       words_of(run.row().key).name + "\"";
    field(json, "operations", counts.events);
    field(json, "checkpoints", counts.checkpoints);
    field(json, "comparisons", counts.comparisons);
    field(json, "reads", counts.reads);
    field(json, "stores", counts.stores);
    field(json, "exchanges", counts.exchanges);
    field(json, "stack", counts.stack);
    json += counts.in_order ? ",\"in_order\":true" : ",\"in_order\":false";
    json += ",\"stack_rises\":[";
    const auto& rises = run.stack_rises();
    for (std::size_t i = 0; i < rises.size(); ++i) {
        if (i != 0) json += ',';
        json += '[';
        append_number(json, rises[i].first);
        json += ',';
        append_number(json, rises[i].second);
        json += ']';
    }
    json += "],\"notes\":" + notes_json(run.row());
    const std::string log = run.log();
    field(json, "bytes", static_cast<long long>(log.size()));
    field(json, "code", code);
    return json + ",\"data\":\"" + base64(deflate_raw(log)) + "\"}";
}

int code_number(std::vector<routine_source>& codes, const routine_source& code) {
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i].file == code.file) return static_cast<int>(i);
    codes.push_back(code);
    return static_cast<int>(codes.size() - 1);
}

void string_list(std::string& json, const char* const* words, std::size_t n) {
    json += '[';
    for (std::size_t i = 0; i < n; ++i) json += (i == 0 ? "" : ",") + json_string(words[i]);
    json += ']';
}

// Predicting's words, colours, keys and moves, from the model's tables.
std::string predict_json() {
    std::string json = "{\"words\":{";
    for (const predict_words_row& w : predict_words)
        json += (&w == predict_words ? "" : ",") + json_string(w.name) + ":" + json_string(w.words);
    json += "},\"colours\":{";
    for (const predict_colour_row& c : predict_colours)
        json += (&c == predict_colours ? "" : ",") + json_string(c.name) + ":" +
                std::to_string(c.attribute);
    json += "},\"legends\":{";
    for (const predict_colour_row& c : predict_colours)
        json +=
            (&c == predict_colours ? "" : ",") + json_string(c.name) + ":" + json_string(c.legend);
    json += "},\"moves\":[";
    for (const move_kind_row& m : move_kinds)
        json += (&m == move_kinds ? "" : ",") + json_string(m.name);
    json += "],\"keys\":[";
    for (const predict_key_row& k : predict_keys) {
        const char* outside = nullptr;
        for (const watch_key_row& w : watch_keys)
            if (w.action == k.outside) outside = w.action_name;
        json += std::string(&k == predict_keys ? "{" : ",{") +
                "\"outside\":" + json_string(outside) +
                ",\"inside\":" + json_string(k.inside_name) +
                ",\"help\":" + (k.help ? json_string(k.help) : std::string("null")) + "}";
    }
    json += "],\"page_columns\":" + std::to_string(panel_columns) +
            ",\"page_cells\":" + std::to_string(page_cells);
    return json + "}";
}

// The view's rules, from the tables the watch draws by: the player takes
// its keys, words, colours, speeds and places from here.
std::string view_json(const lesson_request& r) {
    std::string json = "{\"unit\":" + json_string(pace_of(r.pace).unit) +
                       ",\"unit_ms\":" + std::to_string(unit_ms(*r.slow)) +
                       ",\"pace_help\":" + json_string(pace_help(r.pace, *r.slow)) + ",\"keys\":[";
    bool first = true;
    for (const watch_key_row& k : watch_keys) {
        if (k.browser_key == nullptr) continue;
        json += first ? "{\"key\":" : ",{\"key\":";
        first = false;
        json += json_string(k.browser_key) + ",\"action\":" + json_string(k.action_name) +
                ",\"help\":" + (k.help ? json_string(k.help) : std::string("null")) + "}";
    }
    json += "],\"counts\":[";
    for (const count_label_row& c : count_labels)
        json += (&c == count_labels ? "[" : ",[") + json_string(c.name) + "," +
                json_string(c.label) + "]";
    json += "],\"measured\":[";
    for (const count_label_row& c : count_labels)
        json += (&c == count_labels ? "[" : ",[") + json_string(c.name) + "," +
                json_string(c.legend) + "]";
    json += "],\"colours\":[";
    for (const colour_row& c : colour_table)
        json += (&c == colour_table ? "" : ",") + json_string(c.name);
    json += "],\"marks\":{\"compared\":" + std::to_string(compared_attribute) +
            ",\"stored\":" + std::to_string(stored_attribute) + "},\"status\":";
    string_list(json, status_words, std::size(status_words));
    json += ",\"speeds\":[";
    for (int s = slowest_speed; s <= fastest_speed; ++s)
        json += (s == slowest_speed ? "" : ",") + json_string(speed_text(s));
    json += "],\"slowest\":" + std::to_string(slowest_speed) + ",\"ordinals\":";
    string_list(json, ordinal_words, std::size(ordinal_words));
    std::vector<long long> units;
    std::vector<bool> keyed;
    // The places as the watch gives them, from the same runs.
    for (const held_run& run : r.runs) {
        units.push_back(pace_units(run, r.pace));
        keyed.push_back(run.row().key != sort_key::none);
    }
    const std::vector<int> places = places_of(units, keyed);
    json += ",\"places\":[";
    for (std::size_t i = 0; i < places.size(); ++i)
        json += (i == 0 ? "" : ",") + std::to_string(places[i]);
    json += "],\"results\":[";
    for (std::size_t i = 0; i < places.size(); ++i)
        json += (i == 0 ? "" : ",") +
                json_string(
                    result_text(keyed[i], r.runs[i].final_counts().in_order, places[i], r.pace));
    return json + "],\"predict\":" + predict_json() + "}";
}

// The sound's rules, from the description the lab's WAV is made by: the
// player (web/sound.js) plays the same notes; each run's range of keys on
// the page and each panel's place in stereo with them.
std::string sound_json(const lesson_request& r) {
    const sound_rules& s = sound_description;
    std::string json = "{\"voice\":" + json_string(s.voice) + ",\"key\":" + json_string(s.key);
    const std::pair<const char*, double> numbers[] = {
        {"low_hz",           s.low_hz          },
        {"high_hz",          s.high_hz         },
        {"note_ms",          s.note_ms         },
        {"attack_ms",        s.attack_ms       },
        {"release_ms",       s.release_ms      },
        {"notes_per_second", s.notes_per_second},
        {"look_ahead",       s.look_ahead      },
        {"most_voices",      s.most_voices     },
        {"level",            s.level           },
        {"volume",           s.volume          },
        {"limit_db",         s.limit_db        },
        {"limit_knee_db",    s.limit_knee_db   },
        {"limit_ratio",      s.limit_ratio     },
        {"limit_attack_ms",  s.limit_attack_ms },
        {"limit_release_ms", s.limit_release_ms},
    };
    for (const auto& [name, value] : numbers)
        json += ",\"" + std::string(name) + "\":" + fixed(value, 6);
    json += ",\"panels\":[";
    const int n = static_cast<int>(r.runs.size());
    for (int k = 0; k < n; ++k) {
        const key_range keys = keys_of_page(r.runs[k].row().key, *r.start, r.count);
        json += (k == 0 ? "{\"low\":" : ",{\"low\":") + std::to_string(keys.low) +
                ",\"high\":" + std::to_string(keys.high) + ",\"pan\":" + fixed(pan_of(k, n), 6) +
                "}";
    }
    return json + "]}";
}

}  // namespace

// What the page was made from, and what a page of the learner's own may be
// made from: the lab's own names (--shape, --filter) and ranges.
std::string choices_json(const lesson_request& r) {
    std::string json = "{\"filters\":[";
    for (const filter_row& f : filter_table)
        json += (&f == filter_table ? "" : ",") + json_string(f.code_name);
    json += "],\"shapes\":[";
    for (const shape_row& s : shape_table)
        json += std::string(&s == shape_table ? "{" : ",{") + "\"name\":" + json_string(s.name) +
                ",\"help\":" + json_string(s.help) +
                (s.seeded ? ",\"seeded\":true}" : ",\"seeded\":false}");
    json += "]";
    field(json, "most_page", most_own_random_page);
    field(json, "least_count", least_count);
    field(json, "most_count", page_cells);
    field(json, "page", r.choice.random_page);
    field(json, "seed", r.choice.seed);
    json += ",\"filter\":" + json_string(filter_table[static_cast<int>(r.choice.filter)].code_name);
    json +=
        ",\"shape\":" + json_string(r.choice.shape != nullptr ? r.choice.shape->name : "random");
    field(json, "count", r.count);
    const bool text = !r.choice.file.empty() || r.choice.text.has_value();
    return json + (text ? ",\"text\":true}" : ",\"text\":false}");
}

std::string lesson_title(const lesson_request& r) {
    std::string names;
    for (std::size_t i = 0; i < r.runs.size(); ++i) {
        if (i != 0) names += i + 1 == r.runs.size() ? " and " : ", ";
        names += r.runs[i].row().name;
    }
    return "Ravelbox lesson: " + names + " on " + source_text(r.choice) + ", " +
           std::to_string(r.count) + " cells";
}

lesson_request lesson_of(const std::vector<const algorithm_row*>& routines,
                         const page_choice& choice, int count, const page_image& page,
                         watch_pace pace, const slow_motion_row& slow) {
    lesson_request r;
    r.choice = choice;
    r.count = count;
    r.start = &page;
    r.pace = pace;
    r.slow = &slow;
    for (const algorithm_row* row : routines) r.runs.emplace_back(*row, page, count);
    return r;
}

std::string lesson_json(const lesson_request& r) {
    std::string json = "{\"version\":1,\"title\":" + json_string(lesson_title(r)) +
                       ",\"source\":" + json_string(source_text(r.choice));
    field(json, "count", r.count);
    json += ",\"pace\":" + json_string(pace_of(r.pace).name);
    json += ",\"slow\":" + json_string(r.slow->label);
    field(json, "pause_ms", r.slow->factor);
    json += ",\"view\":" + view_json(r);
    json += ",\"sound\":" + sound_json(r);
    json += ",\"choices\":" + choices_json(r);
    json += ",\"glyphs\":[";
    for (int c = 0; c < 256; ++c) {
        if (c != 0) json += ',';
        append_number(json, cp437_shown_code_point(static_cast<std::uint8_t>(c)));
    }
    json += "],\"palette\":[";
    for (int colour = 0; colour < 16; ++colour) {
        const rgb c = vga_rgb(colour);
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.red, c.green, c.blue);
        json += colour == 0 ? "\"" : ",\"";
        json += hex;
        json += '"';
    }
    json += "],\"start\":\"" +
            base64({reinterpret_cast<const char*>(r.start->data()), r.start->size()}) +
            "\",\"runs\":[";
    // Each routine's source once; a run names its own by number.
    std::vector<routine_source> codes;
    for (std::size_t i = 0; i < r.runs.size(); ++i) {
        if (i != 0) json += ',';
        json += run_json(r.runs[i], code_number(codes, source_of(r.runs[i].row())));
    }
    json += "],\"codes\":[";
    for (const routine_source& code : codes)
        json += (&code == codes.data() ? "{\"file\":" : ",{\"file\":") + json_string(code.file) +
                ",\"text\":" + json_string(code.text) + "}";
    json += "]}";
    // Inside a script element "</script" must not appear; '<' only ever
    // stands inside a JSON string, where \u003c means the same.
    std::string safe;
    for (char c : json)
        if (c == '<')
            safe += "\\u003c";
        else
            safe += c;
    return safe;
}

std::string base64(std::string_view bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += digits[v >> 18];
        out += digits[v >> 12 & 63];
        out += digits[v >> 6 & 63];
        out += digits[v & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0u);
        out += digits[v >> 18];
        out += digits[v >> 12 & 63];
        out += two ? digits[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace ravelbox::lab
