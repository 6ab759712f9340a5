#pragma once

namespace kiosk {

// The pages of the store's web service, each posted at m_BaseURL + page
// (the pictures fetched by GET, the two details pages opened in a browser).
namespace 페이지 {
inline constexpr char16_t logins[] = u"/program/logins.php";              // store login
inline constexpr char16_t waitloading[] = u"/program/waitloading.php";    // the six switches
inline constexpr char16_t WaitLoad[] = u"/program/WaitLoad.php";          // reception settings, waiting figures
inline constexpr char16_t functioncheck[] = u"/Admin/functioncheck.php";  // opening hours
inline constexpr char16_t QuandrelP[] = u"/program/QuandrelP.php";        // registration
inline constexpr char16_t menuloading1[] = u"/Admin/menuloading1.php";    // menu catalogue
inline constexpr char16_t categoryloading[] = u"/Admin/categoryloading.php";  // category list
inline constexpr char16_t menuloading3[] = u"/shop/menuloading3.php";     // picker catalogue
inline constexpr char16_t logoexistCheck[] = u"/logoexistCheck.php";      // logo picture check
inline constexpr char16_t menuexistCheck[] = u"/menuexistCheck.php";      // menu picture check
// GET m_BaseURL + logoimag + store number + logoimag_끝; GET m_BaseURL + menuimag + code + ".png"
inline constexpr char16_t logoimag[] = u"/logoimag/logo";
inline constexpr char16_t logoimag_끝[] = u"_1.png";
inline constexpr char16_t menuimag[] = u"/menuimag/";
inline constexpr char16_t details_Info1[] = u"/details/Info1.php";  // terms of use
inline constexpr char16_t details_Info2[] = u"/details/Info2.php";  // privacy
}  // namespace 페이지

}  // namespace kiosk
