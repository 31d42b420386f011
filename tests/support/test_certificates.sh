# Shared by the test runners (source it): a throw-away certificate authority and certificates it
# signs, for the local HTTPS services. Each function writes into the current directory.

# ca.key, ca.pem and ca.der (the authority's certificate in DER, as Windows' stores take it), and
# ca.crl: the authority's list of revoked certificates (none), in DER, for a client that checks
# revocation.
make_test_authority() {
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
    -subj "/CN=Vextral Test Authority $$" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
  openssl x509 -in ca.pem -outform DER -out ca.der
  : >index.txt
  echo 01 >crlnumber
  printf '%s\n' "[ca]" "default_ca=test" "[test]" "database=index.txt" "crlnumber=crlnumber" \
    "default_md=sha256" "default_crl_days=2" >ca.cnf
  openssl ca -gencrl -config ca.cnf -keyfile ca.key -cert ca.pem -out ca.crl.pem
  openssl crl -in ca.crl.pem -outform DER -out ca.crl
}

# make_server_certificate NAME SUBJECT_ALT_NAMES [CRL_URL]: NAME.key and NAME.pem, a server
# certificate signed by the authority for the names (such as "DNS:www.example.com,IP:127.0.0.1").
# Wine compares the host only with the DNS names, so an address belongs there too. With CRL_URL the
# certificate names where the authority's ca.crl is served: a client that checks revocation
# (WinHttp with WINHTTP_ENABLE_SSL_REVOCATION) refuses a certificate whose status it cannot learn.
make_server_certificate() {
  local name=$1 alt_names=$2 crl_url=${3:-}
  local first=${alt_names%%,*}
  openssl req -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.csr" -subj "/CN=${first#*:}"
  printf '%s\n' "subjectAltName=$alt_names" "basicConstraints=CA:FALSE" \
    "keyUsage=critical,digitalSignature,keyEncipherment" "extendedKeyUsage=serverAuth" \
    ${crl_url:+"crlDistributionPoints=URI:$crl_url"} >"$name.ext"
  openssl x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile "$name.ext" -out "$name.pem"
}

# make_untrusted_certificate NAME SUBJECT_ALT_NAMES: NAME.key and NAME.pem, self-signed.
make_untrusted_certificate() {
  local name=$1 alt_names=$2
  local first=${alt_names%%,*}
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.pem" -days 2 \
    -subj "/CN=${first#*:}" -addext "subjectAltName=$alt_names"
}
