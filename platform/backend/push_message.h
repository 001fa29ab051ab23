#pragma once
// One push message as the device receives it.
#include <map>
#include <string>

namespace backend {

struct PushMessage {
    std::string from;                         // the sender id
    std::map<std::string, std::string> data;  // text keys to text values
    std::string messageId;
};

}  // namespace backend
