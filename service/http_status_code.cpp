/*
 * Gives a status as text: a switch returns the enumerator's own spelling, and a number without an
 * enumerator falls through to its decimal digits. It keeps no state and has no failure result, so
 * a caller gets non-empty text for whatever number it passes.
 */
#include "service/http_status_code.h"

namespace Lumora::API {

std::string StatusName(HttpStatusCode status) {
  using S = HttpStatusCode;
  // There is no default case, so a compiler with switch warnings on can point out an enumerator
  // that was added to the header but not here. Until it has a case, such a value comes out as its
  // number.
  switch (status) {
    case S::Continue: return "Continue";
    case S::SwitchingProtocols: return "SwitchingProtocols";
    case S::Processing: return "Processing";
    case S::EarlyHints: return "EarlyHints";
    case S::OK: return "OK";
    case S::Created: return "Created";
    case S::Accepted: return "Accepted";
    case S::NonAuthoritativeInformation: return "NonAuthoritativeInformation";
    case S::NoContent: return "NoContent";
    case S::ResetContent: return "ResetContent";
    case S::PartialContent: return "PartialContent";
    case S::MultiStatus: return "MultiStatus";
    case S::AlreadyReported: return "AlreadyReported";
    // The named numbers have gaps: 208 is followed by 226, so 209 to 225 match no case and come
    // out as digits.
    case S::IMUsed: return "IMUsed";
    case S::MultipleChoices: return "MultipleChoices";
    case S::MovedPermanently: return "MovedPermanently";
    case S::Found: return "Found";
    case S::SeeOther: return "SeeOther";
    case S::NotModified: return "NotModified";
    case S::UseProxy: return "UseProxy";
    case S::Unused: return "Unused";
    case S::TemporaryRedirect: return "TemporaryRedirect";
    case S::PermanentRedirect: return "PermanentRedirect";
    case S::BadRequest: return "BadRequest";
    case S::Unauthorized: return "Unauthorized";
    case S::PaymentRequired: return "PaymentRequired";
    case S::Forbidden: return "Forbidden";
    case S::NotFound: return "NotFound";
    case S::MethodNotAllowed: return "MethodNotAllowed";
    case S::NotAcceptable: return "NotAcceptable";
    case S::ProxyAuthenticationRequired: return "ProxyAuthenticationRequired";
    case S::RequestTimeout: return "RequestTimeout";
    case S::Conflict: return "Conflict";
    case S::Gone: return "Gone";
    case S::LengthRequired: return "LengthRequired";
    case S::PreconditionFailed: return "PreconditionFailed";
    case S::RequestEntityTooLarge: return "RequestEntityTooLarge";
    case S::RequestUriTooLong: return "RequestUriTooLong";
    case S::UnsupportedMediaType: return "UnsupportedMediaType";
    case S::RequestedRangeNotSatisfiable: return "RequestedRangeNotSatisfiable";
    case S::ExpectationFailed: return "ExpectationFailed";
    // The case before this one is 417 and this one is 421, so 418 matches nothing and gives "418".
    case S::MisdirectedRequest: return "MisdirectedRequest";
    case S::UnprocessableEntity: return "UnprocessableEntity";
    case S::Locked: return "Locked";
    case S::FailedDependency: return "FailedDependency";
    case S::UpgradeRequired: return "UpgradeRequired";
    case S::PreconditionRequired: return "PreconditionRequired";
    case S::TooManyRequests: return "TooManyRequests";
    case S::RequestHeaderFieldsTooLarge: return "RequestHeaderFieldsTooLarge";
    case S::UnavailableForLegalReasons: return "UnavailableForLegalReasons";
    case S::InternalServerError: return "InternalServerError";
    case S::NotImplemented: return "NotImplemented";
    case S::BadGateway: return "BadGateway";
    case S::ServiceUnavailable: return "ServiceUnavailable";
    case S::GatewayTimeout: return "GatewayTimeout";
    case S::HttpVersionNotSupported: return "HttpVersionNotSupported";
    case S::VariantAlsoNegotiates: return "VariantAlsoNegotiates";
    case S::InsufficientStorage: return "InsufficientStorage";
    case S::LoopDetected: return "LoopDetected";
    case S::NotExtended: return "NotExtended";
    case S::NetworkAuthenticationRequired: return "NetworkAuthenticationRequired";
  }
  // Values without a case are legal because the enum has a fixed underlying type: 0 gives "0" and
  // 599 gives "599". StatusNumber is needed since a scoped enum does not convert to an integer by
  // itself.
  return std::to_string(StatusNumber(status));
}

}  // namespace Lumora::API
