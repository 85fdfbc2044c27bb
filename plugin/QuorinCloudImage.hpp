#pragma once
// The update badge's picture: a cloud in the product's green with a downward arrow cut out of it.

#include <QPixmap>

QPixmap quorinCloudImage();
