// The sandbox and the page of a routine file. Lua raises its errors by a long
// jump, so the functions Lua calls keep no C++ object that needs a
// destructor, and whatever the observer throws is kept and thrown again
// once Lua is out of the way.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <lua.hpp>
#include <string>
#include <vector>

#include "lab/run/user_routine.h"

namespace ravelbox::lab {

namespace {

constexpr int hook_every = 1000;       // instructions between two looks at the budget
constexpr int interrupt_every = 1024;  // looks between two asks whether Ctrl-C came
const char* const key_type = "key";    // the metatables' names, as Lua's messages say them
const char* const page_type = "page";
// The chunk's name in Lua's messages, which Lua would cut to 60 bytes: put
// back as the file's path.
const char* const chunk_token = "\x01";

// Why a run was stopped from outside the routine's own code; a stop the
// routine's pcall must not swallow.
enum class stop { none, memory, budget, interrupt };

// A key: the value in the key's own order, the cell it was read from, the
// page's move count when it was read, and the character byte itself.
struct lua_key {
    int value;
    int cell;
    std::uint64_t seen;
    std::uint8_t character;
};

// Bytes allocated that cost one instruction of the budget: the library's C
// (string.rep, table.concat) works without Lua instructions, and is charged
// by what it allocates, so that no loop of a few instructions around it runs
// for ever.
constexpr std::size_t bytes_per_instruction = 16;

// The memory the state holds, capped; the allocator's own record.
struct sandbox_memory {
    std::size_t used = 0;
    std::size_t limit = 0;
    stop* stopped = nullptr;
    long long* instructions_left = nullptr;
};

// What a run knows: the observed page and the sandbox's counters. Its
// member functions are the only calls into the page's primitives.
struct lua_page {
    lua_page(const user_routine& r, observed_view v, int n, bool talk, bool top_level_only)
        : routine(r),
          view(v),
          count(n),
          chatty(talk),
          inspect_only(top_level_only),
          instructions_left(r.limits.instructions),
          chunk_name(std::string("=") + chunk_token),
          written_at(static_cast<std::size_t>(n)) {}

    const user_routine& routine;
    observed_view view;
    int count;
    bool chatty;
    bool inspect_only;
    long long instructions_left;
    std::string chunk_name;
    lua_State* state = nullptr;
    int looks = 0;
    stop stopped = stop::none;
    std::uint64_t moves = 0;
    std::vector<std::uint64_t> written_at;  // each cell's last move
    std::exception_ptr failure;             // thrown by the observer
    // What the top level said, for inspect_routine.
    std::string name;
    sort_key key = sort_key::character;

    lua_key read(int cell) {
        const std::uint8_t c = view.chr(cell, code_line(line()));
        return {key_value(c), cell, moves, c};
    }
    void store(int cell, std::uint8_t c) {
        view.set_chr(cell, c, code_line(line()));
        written_at[static_cast<std::size_t>(cell)] = ++moves;
    }
    void exchange(int a, int b) {
        view.swap_chars(cell_offset(a), cell_offset(b), code_line(line()));
        written_at[static_cast<std::size_t>(a)] = written_at[static_cast<std::size_t>(b)] = ++moves;
    }
    bool checkpoint() { return view.step(0, code_line(line())) != 0; }
    // The routine's line behind the operation being made: of the nearest
    // Lua function up the stack (table.sort's comparisons are made from C),
    // 0 where there is none. For the page to light the line of each move.
    int line() const {
        if (!view.observer->lines_wanted) return 0;
        lua_Debug ar;
        for (int level = 1; lua_getstack(state, level, &ar) != 0; ++level)
            if (lua_getinfo(state, "l", &ar) != 0 && ar.currentline > 0) return ar.currentline;
        return 0;
    }
    // A key still in the cell it was read from is that cell's; one whose
    // cell has been written since is held aside, as a character the
    // fourteen keep in a local.
    bool compare(relation r, const lua_key& a, const lua_key& b) {
        view.observer->line = line();  // the comparison's own line, not its keys' reads
        const observed_key<int> x{a.value, from_cell(a), view.observer};
        const observed_key<int> y{b.value, from_cell(b), view.observer};
        switch (r) {
            case relation::less:
                return x < y;
            case relation::less_equal:
                return x <= y;
            case relation::equal:
                return x == y;
            default:
                return false;
        }
    }
    int key_value(std::uint8_t c) const {
        switch (routine.key) {
            case sort_key::unsigned_character:
                return c;
            case sort_key::bits_6_to_0:
                return c & 0x7F;
            default:
                return static_cast<std::int8_t>(c);
        }
    }
    int from_cell(const lua_key& k) const {
        return written_at[static_cast<std::size_t>(k.cell)] <= k.seen ? k.cell : held_aside;
    }
};

lua_page& page_of(lua_State* L) {
    return **static_cast<lua_page**>(lua_getextraspace(L));
}

void* sandbox_alloc(void* ud, void* block, std::size_t old_size, std::size_t new_size) {
    auto* memory = static_cast<sandbox_memory*>(ud);
    if (block == nullptr) old_size = 0;
    if (new_size == 0) {
        std::free(block);
        memory->used -= old_size;
        return nullptr;
    }
    if (new_size > old_size && new_size - old_size > memory->limit - memory->used) {
        *memory->stopped = stop::memory;
        return nullptr;
    }
    if (new_size > old_size && memory->instructions_left != nullptr)
        *memory->instructions_left -=
            static_cast<long long>((new_size - old_size) / bytes_per_instruction);
    void* moved = std::realloc(block, new_size);
    if (moved != nullptr) memory->used = memory->used - old_size + new_size;
    return moved;
}

// An error at the line now running, from a hook.
int error_here(lua_State* L, const char* what) {
    lua_Debug ar;
    if (lua_getstack(L, 0, &ar) != 0 && lua_getinfo(L, "Sl", &ar) != 0 && ar.currentline > 0)
        lua_pushfstring(L, "%s:%d: %s", ar.short_src, ar.currentline, what);
    else
        lua_pushstring(L, what);
    return lua_error(L);
}

bool interrupt_pending() {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGINT) == 1;
}

void count_hook(lua_State* L, lua_Debug*) {
    lua_page& p = page_of(L);
    p.instructions_left -= hook_every;
    if (p.instructions_left <= 0) {
        p.stopped = stop::budget;
        lua_pushfstring(L,
                        "still running after %d million Lua instructions, the most a routine "
                        "may run: an endless loop?",
                        static_cast<int>(p.routine.limits.instructions / 1000000));
        return static_cast<void>(error_here(L, lua_tostring(L, -1)));
    }
    if (++p.looks % interrupt_every == 0 && interrupt_pending()) {
        p.stopped = stop::interrupt;
        static_cast<void>(error_here(L, "stopped by Ctrl-C"));
    }
}

// The observer threw: kept, and the run ends by an error.
int observer_failed(lua_State* L) {
    page_of(L).stopped = stop::memory;
    return luaL_error(L, "the lab ran out of memory");
}

// Runs one call of the page's primitives; false when the observer threw,
// what it threw kept for after Lua (the caller then ends the run by an
// error, with nothing of C++ left to unwind).
template <class Primitive>
bool guarded(lua_page& p, Primitive primitive) {
    try {
        primitive();
    } catch (...) {
        p.failure = std::current_exception();
    }
    return !p.failure;
}

// A key's metatable is found by its address in the registry, not by its
// name as luaL_testudata finds it: that interns the name anew on every call,
// and a key is looked at in every comparison and store.
lua_key* key_at(lua_State* L, int index) {
    void* key = lua_touserdata(L, index);
    if (key == nullptr || lua_getmetatable(L, index) == 0) return nullptr;
    lua_rawgetp(L, LUA_REGISTRYINDEX, key_type);
    const bool is_key = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return is_key ? static_cast<lua_key*>(key) : nullptr;
}

const lua_key& key_argument(lua_State* L) {
    const lua_key* k = key_at(L, 1);
    if (k == nullptr) luaL_typeerror(L, 1, key_type);
    return *k;
}

int cell_at(lua_State* L, int index, const lua_page& p) {
    int whole = 0;
    const lua_Integer i = lua_tointegerx(L, index, &whole);
    if (whole == 0 || i < 1 || i > p.count)
        return luaL_error(L, "page[%s] is not a cell: the cells are 1 to %d",
                          luaL_tolstring(L, index, nullptr), p.count);
    return static_cast<int>(i - 1);
}

int push_read(lua_State* L, lua_page& p, int cell) {
    auto* k = static_cast<lua_key*>(lua_newuserdatauv(L, sizeof(lua_key), 0));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setmetatable(L, -2);
    if (!guarded(p, [&] { *k = p.read(cell); })) return observer_failed(L);
    return 1;
}

// page[i], page.n, page:exchange.
int page_index(lua_State* L) {
    lua_page& p = page_of(L);
    if (lua_type(L, 2) == LUA_TNUMBER) return push_read(L, p, cell_at(L, 2, p));
    const char* field = lua_tostring(L, 2);
    if (field != nullptr && std::strcmp(field, "n") == 0) {
        lua_pushinteger(L, p.count);
        return 1;
    }
    if (field != nullptr && std::strcmp(field, "exchange") == 0) {
        lua_pushvalue(L, lua_upvalueindex(2));
        return 1;
    }
    return luaL_error(L, "the page has no %s: it has page.n, page[i] and page:exchange(i, j)",
                      luaL_tolstring(L, 2, nullptr));
}

// page[i] = k.
int page_store(lua_State* L) {
    lua_page& p = page_of(L);
    const int cell = cell_at(L, 2, p);
    const lua_key* k = key_at(L, 3);
    if (k == nullptr)
        return luaL_error(L, "page[%d] = takes a key read from the page, not a %s", cell + 1,
                          luaL_typename(L, 3));
    if (!guarded(p, [&] { p.store(cell, k->character); })) return observer_failed(L);
    return 0;
}

int page_length(lua_State* L) {
    lua_pushinteger(L, page_of(L).count);
    return 1;
}

// page:exchange(i, j).
int page_exchange(lua_State* L) {
    lua_page& p = page_of(L);
    if (luaL_testudata(L, 1, page_type) == nullptr)
        return luaL_error(L, "call page:exchange(i, j), with a colon");
    const int a = cell_at(L, 2, p);
    const int b = cell_at(L, 3, p);
    if (!guarded(p, [&] { p.exchange(a, b); })) return observer_failed(L);
    return 0;
}

int checkpoint_call(lua_State* L) {
    lua_page& p = page_of(L);
    bool stop_now = false;
    if (!guarded(p, [&] { stop_now = p.checkpoint(); })) return observer_failed(L);
    lua_pushboolean(L, stop_now ? 1 : 0);
    return 1;
}

// A comparison of two keys; of a key with anything else, an error.
int compare_keys(lua_State* L, relation r) {
    const lua_key* a = key_at(L, 1);
    const lua_key* b = key_at(L, 2);
    if (a == nullptr || b == nullptr) {
        if (r == relation::equal) {  // == on two userdata of which one is not a key
            lua_pushboolean(L, 0);
            return 1;
        }
        return luaL_error(L, "attempt to compare a %s with a %s",
                          a != nullptr ? "key" : luaL_typename(L, 1),
                          b != nullptr ? "key" : luaL_typename(L, 2));
    }
    lua_page& p = page_of(L);
    bool result = false;
    if (!guarded(p, [&] { result = p.compare(r, *a, *b); })) return observer_failed(L);
    lua_pushboolean(L, result ? 1 : 0);
    return 1;
}

int key_less(lua_State* L) {
    return compare_keys(L, relation::less);
}
int key_less_equal(lua_State* L) {
    return compare_keys(L, relation::less_equal);
}
int key_equal(lua_State* L) {
    return compare_keys(L, relation::equal);
}

int key_code(lua_State* L) {
    lua_pushinteger(L, key_argument(L).value);
    return 1;
}

int key_text(lua_State* L) {
    lua_pushfstring(L, "key %d", key_argument(L).value);
    return 1;
}

// print, to standard error: never into an output. Only in the check run,
// so that a routine's words come once however often the command runs it.
int sandbox_print(lua_State* L) {
    if (!page_of(L).chatty) return 0;
    const int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) luaL_addchar(&b, '\t');
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&b);
    }
    luaL_addchar(&b, '\n');
    luaL_pushresult(&b);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::fwrite(text, 1, length, stderr);
    return 0;
}

// pcall, but a stop from outside (memory, the budget, Ctrl-C) goes on up.
int sandbox_pcall(lua_State* L) {
    luaL_checkany(L, 1);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    if (status != LUA_OK && page_of(L).stopped != stop::none) return lua_error(L);
    lua_pushboolean(L, status == LUA_OK ? 1 : 0);
    lua_insert(L, 1);
    return lua_gettop(L);
}

// math.randomseed() without a seed would draw one from the clock: every
// run of a routine must be the same run.
int sandbox_randomseed(lua_State* L) {
    if (lua_gettop(L) == 0) lua_pushinteger(L, 0);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 0);
    return 0;
}

void set_field_nil(lua_State* L, const char* table, const char* field) {
    lua_getglobal(L, table);
    lua_pushnil(L);
    lua_setfield(L, -2, field);
    lua_pop(L, 1);
}

// The base functions, string, table and math; nothing that reaches a file,
// the process, another chunk or the collector.
void open_sandbox(lua_State* L) {
    const lua_CFunction libraries[] = {luaopen_base, luaopen_string, luaopen_table, luaopen_math};
    const char* const names[] = {"_G", LUA_STRLIBNAME, LUA_TABLIBNAME, LUA_MATHLIBNAME};
    for (int i = 0; i < 4; ++i) {
        luaL_requiref(L, names[i], libraries[i], 1);
        lua_pop(L, 1);
    }
    for (const char* name : {"dofile", "loadfile", "load", "collectgarbage", "require", "xpcall"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    set_field_nil(L, LUA_STRLIBNAME, "dump");
    lua_register(L, "print", sandbox_print);
    lua_register(L, "pcall", sandbox_pcall);
    lua_register(L, "checkpoint", checkpoint_call);
    lua_getglobal(L, LUA_MATHLIBNAME);
    lua_getfield(L, -1, "randomseed");
    lua_pushvalue(L, -1);
    lua_call(L, 0, 0);  // a fixed seed for math.random
    lua_pushcclosure(L, sandbox_randomseed, 1);
    lua_setfield(L, -2, "randomseed");
    lua_pop(L, 1);
}

// The key's metatable, left on the stack.
void push_key_type(lua_State* L) {
    if (luaL_newmetatable(L, key_type) == 0) return;
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, key_type);
    const luaL_Reg methods[] = {
        {"__lt",       key_less      },
        {"__le",       key_less_equal},
        {"__eq",       key_equal     },
        {"__tostring", key_text      },
        {nullptr,      nullptr       }
    };
    luaL_setfuncs(L, methods, 0);
    lua_newtable(L);
    lua_pushcfunction(L, key_code);
    lua_setfield(L, -2, "code");
    lua_setfield(L, -2, "__index");
    lua_pushstring(L, key_type);
    lua_setfield(L, -2, "__metatable");
}

// The page, left on the stack.
void push_page(lua_State* L) {
    lua_newuserdatauv(L, 0, 0);
    luaL_newmetatable(L, page_type);
    push_key_type(L);
    lua_pushcfunction(L, page_exchange);
    lua_pushcclosure(L, page_index, 2);
    lua_setfield(L, -2, "__index");
    push_key_type(L);
    lua_pushcclosure(L, page_store, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, page_length);
    lua_setfield(L, -2, "__len");
    lua_pushstring(L, page_type);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
}

// What the top level set: `name` (a text for the lab's tables) and `key`.
int take_top_level(lua_State* L, lua_page& p) {
    const char* path = p.routine.path.c_str();
    if (lua_getglobal(L, "sort") != LUA_TFUNCTION)
        return luaL_error(L, "%s: no function sort(page): the routine is the function sort", path);
    lua_pop(L, 1);
    if (lua_getglobal(L, "name") != LUA_TNIL) {
        std::size_t length = 0;
        const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : "";
        bool printable = length >= 1 && length <= 21;
        for (std::size_t i = 0; i < length; ++i)
            printable = printable && name[i] >= ' ' && name[i] <= '~';
        if (!printable)
            return luaL_error(L, "%s: name is a text of 1 to 21 printable characters", path);
        if (!guarded(p, [&] { p.name.assign(name, length); })) return observer_failed(L);
    }
    lua_pop(L, 1);
    struct key_name {
        const char* name;
        sort_key key;
    };
    const key_name keys[] = {
        {"character", sort_key::character         },
        {"unsigned",  sort_key::unsigned_character},
        {"bits",      sort_key::bits_6_to_0       }
    };
    if (lua_getglobal(L, "key") == LUA_TNIL) return 0;
    const char* key = lua_tostring(L, -1);
    for (const key_name& k : keys)
        if (key != nullptr && lua_type(L, -1) == LUA_TSTRING && std::strcmp(key, k.name) == 0) {
            p.key = k.key;
            return 0;
        }
    return luaL_error(L, "%s: key is \"character\", \"unsigned\" or \"bits\", not %s", path,
                      luaL_tolstring(L, -1, nullptr));
}

// The whole run, protected: the sandbox, the chunk, its top level, the page
// and sort(page).
int protected_run(lua_State* L) {
    lua_page& p = page_of(L);
    open_sandbox(L);
    const std::string& source = p.routine.source;
    lua_sethook(L, count_hook, LUA_MASKCOUNT, hook_every);
    if (luaL_loadbufferx(L, source.data(), source.size(), p.chunk_name.c_str(), "t") != LUA_OK)
        return lua_error(L);
    lua_call(L, 0, 0);
    take_top_level(L, p);
    if (p.inspect_only) return 0;
    lua_getglobal(L, "sort");
    push_page(L);
    lua_call(L, 1, 0);
    return 0;
}

std::string failure_text(lua_State* L, const lua_page& p, int status) {
    const std::string& path = p.routine.path;
    if (p.stopped == stop::memory || status == LUA_ERRMEM)
        return path + ": out of memory (the limit is " +
               std::to_string(p.routine.limits.memory_bytes >> 20) + " MB)";
    const char* message = lua_tostring(L, -1);
    if (message == nullptr) return path + ": the routine raised an error that is not a message";
    std::string text = message;
    if (text.rfind(chunk_token, 0) == 0)
        text.replace(0, std::strlen(chunk_token), path);
    else if (text.rfind(path + ":", 0) != 0)
        text = path + ": " + text;
    // One line: a message of the routine's own may hold more.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string run_sandboxed(lua_page& p) {
    if (p.routine.source.rfind(LUA_SIGNATURE, 0) == 0)
        return p.routine.path + ": a precompiled chunk: the lab runs Lua source text only";
    sandbox_memory memory{0, p.routine.limits.memory_bytes, &p.stopped, &p.instructions_left};
    lua_State* L = lua_newstate(sandbox_alloc, &memory);
    if (L == nullptr) return failure_text(nullptr, p, LUA_ERRMEM);
    *static_cast<lua_page**>(lua_getextraspace(L)) = &p;
    p.state = L;
    lua_pushcfunction(L, protected_run);
    const int status = lua_pcall(L, 0, 0, 0);
    std::string wrong = status == LUA_OK ? std::string() : failure_text(L, p, status);
    lua_close(L);
    if (p.failure) std::rethrow_exception(p.failure);
    return wrong;
}

}  // namespace

bool lua_built_in() {
    return true;
}

std::string without_lua(const std::string&) {
    return {};
}

std::string inspect_routine(user_routine& routine) {
    lua_page p(routine, {}, 0, true, true);
    std::string wrong = run_sandboxed(p);
    if (!wrong.empty()) return wrong;
    if (!p.name.empty()) routine.name = p.name;
    routine.key = p.key;
    return {};
}

std::string run_routine_text(const user_routine& routine, observed_view page, int count,
                             bool chatty) {
    lua_page p(routine, page, count, chatty, false);
    return run_sandboxed(p);
}

}  // namespace ravelbox::lab
