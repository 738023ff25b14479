#pragma once

// No error crosses the Qt event loop: every slot, command and timer handler
// of the window layer runs through kvRunGuarded. An error is shown to the
// user (its Message(), through the dialog service) and logged; a silent
// abort ends the work without a word.

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// Runs aWork; true when it ended normally.
bool kvRunGuarded(const std::function<void()>& aWork);

namespace kvGuardDetail {

// Calls aWork with as many of the leading arguments as it takes, as a
// connection to a signal does.
template <class TWork, class TArgs, std::size_t... I>
void CallWithPrefix(const TWork& aWork, TArgs& aArgs, std::index_sequence<I...>)
{
    if constexpr (std::is_invocable_v<const TWork&, std::tuple_element_t<I, TArgs>...>)
        aWork(std::get<I>(aArgs)...);
    else if constexpr (sizeof...(I) > 0)
        CallWithPrefix(aWork, aArgs, std::make_index_sequence<sizeof...(I) - 1>{});
    else
        static_assert(sizeof(TWork) == 0, "the handler takes none of the signal's arguments");
}

} // namespace kvGuardDetail

// A callable that runs aWork through the guard, for connect(). aWork takes
// the signal's leading arguments, or none.
template <class TWork>
auto kvGuarded(TWork aWork)
{
    return [work = std::move(aWork)](auto&&... aArgs) {
        kvRunGuarded([&] {
            auto args = std::forward_as_tuple(std::forward<decltype(aArgs)>(aArgs)...);
            kvGuardDetail::CallWithPrefix(work, args, std::make_index_sequence<sizeof...(aArgs)>{});
        });
    };
}
