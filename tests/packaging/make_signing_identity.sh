#!/usr/bin/env bash
# Makes a throw-away certificate authority and identities signed by it in the folder $1 (valid
# for two days): ca.pem; codesign.{key,pem,p12} (code signing), server.{key,pem,p12} (server
# authentication only), noeku.{key,pem} (no extended key usage), tsa.{key,pem} (time stamping,
# with tsa.cnf for `openssl ts -reply`). The keys of the .p12 files are
# protected by the password in pass.txt; passwords go to openssl through files, never arguments.
set -euo pipefail
cd "$1"
subject_org="/O=沃澜网络"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
  -subj "$subject_org/CN=Test Root" -utf8 \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
for kind in codesign server noeku tsa; do
  openssl req -newkey rsa:2048 -nodes -keyout $kind.key -out $kind.csr -utf8 \
    -subj "$subject_org/CN=Test $kind" 2>/dev/null
  {
    echo "basicConstraints=CA:FALSE"
    echo "keyUsage=critical,digitalSignature"
    case $kind in
      codesign) echo "extendedKeyUsage=codeSigning" ;;
      server) echo "extendedKeyUsage=serverAuth" ;;
      tsa) echo "extendedKeyUsage=critical,timeStamping" ;;
    esac
  } > $kind.ext
  openssl x509 -req -in $kind.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -out $kind.pem -extfile $kind.ext 2>/dev/null
done
cat > tsa.cnf <<END
[tsa]
default_tsa = answer
[answer]
serial = $PWD/tsa.serial
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
ess_cert_id_chain = no
END
echo 01 > tsa.serial
printf 'correct horse 电池\n' > pass.txt
openssl pkcs12 -export -inkey codesign.key -in codesign.pem -certfile ca.pem -out codesign.p12 \
  -passout file:pass.txt
openssl pkcs12 -export -inkey server.key -in server.pem -certfile ca.pem -out server.p12 \
  -passout file:pass.txt
