/*
 * Builds a P-256 key and a certificate signed with it through OpenSSL, then passes both to GLib as
 * PEM text. pemOf writes each part into a memory BIO and copies it out, while Freed lets
 * unique_ptr release the OpenSSL objects even when something throws.
 */
#include "tests/e2e/support/test_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace orvex::testing {
namespace {

template <auto Free>
struct Freed {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};

std::string pemOf(auto write) {
  std::unique_ptr<BIO, Freed<BIO_free>> bio(BIO_new(BIO_s_mem()));
  if (!bio || write(bio.get()) != 1) throw std::runtime_error("cannot write the certificate");
  char* data = nullptr;
  // `data` points into the BIO's own buffer, so the text is copied before `bio` is freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

host::gtk::GObjectPtr<GTlsCertificate> selfSignedCertificate() {
  std::unique_ptr<EVP_PKEY, Freed<EVP_PKEY_free>> key(EVP_EC_gen("P-256"));
  std::unique_ptr<X509, Freed<X509_free>> certificate(X509_new());
  if (!key || !certificate) throw std::runtime_error("cannot make a key");
  X509* cert = certificate.get();
  // Versions count from zero: 2 means X.509 v3, which extensions need.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from an hour ago, so a clock slightly behind still accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, Freed<X509_EXTENSION_free>> altName(
      X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1"));
  // Signing comes last because the signature covers the fields and the extension set above;
  // X509_sign returns the signature's length, or 0 on failure.
  if (!altName || X509_add_ext(cert, altName.get(), -1) != 1 ||
      X509_sign(cert, key.get(), EVP_sha256()) == 0) {
    throw std::runtime_error("cannot sign the certificate");
  }
  // Certificate and key share one PEM text, so the GTlsCertificate also holds the private key a
  // server needs.
  const std::string pem =
      pemOf([&](BIO* bio) { return PEM_write_bio_X509(bio, cert); }) + pemOf([&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
      });
  GError* error = nullptr;
  GTlsCertificate* made = g_tls_certificate_new_from_pem(pem.c_str(), -1, &error);
  if (made == nullptr) {
    const std::string why = error->message;
    g_error_free(error);
    throw std::runtime_error("GLib does not take the certificate: " + why);
  }
  return host::gtk::GObjectPtr<GTlsCertificate>(made);
}

}  // namespace orvex::testing
