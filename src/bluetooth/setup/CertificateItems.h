#pragma once

#include "bluetooth/records/BluetoothSliceableData.h"
#include "securechannel/certificates/CertificateResult.h"

class CertificateManager;

// The three certificate items a light is given, as PEM text from the light's certificate authority: the root
// certificate ("CACR"), the server leaf followed by the intermediate ("SRVC") and the server leaf's private key in
// PKCS #8 form ("TLSK"). The key's text is made in OpenSSL's secure memory and handed over as a secret, so no copy of
// it outlives the upload.
CertificateResult<BluetoothSliceableData> certificateItem(BluetoothSliceableData::DataType type,
                                                          CertificateManager& manager);
