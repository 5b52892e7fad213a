// The region service's reply: any bytes as the body the consent form reads its answer from.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "promo/BQConsentForm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    std::optional<bool> answer = promo::BQConsentForm::ReadRegionReply(body);
    (void)answer;
    return 0;
}
