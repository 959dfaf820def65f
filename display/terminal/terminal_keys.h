// The keys the show answers to in a terminal, read from the bytes the terminal sends.
#pragma once

#include <string_view>
#include <vector>

#include "frame/user_request.h"

namespace mg {

// The requests in `bytes`, in order (frame/user_request.h names the keys): also the
// escape sequences of the Right and Left arrows and of Home. Other keys and the
// sequences of other function keys are passed over; an Escape alone is a key of its
// own.
std::vector<UserRequest> decodeKeys(std::string_view bytes);

}  // namespace mg
