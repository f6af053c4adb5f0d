#include "courseware/kivocoursewarepaginationmodel.h"

KivoCoursewarePaginationModel::KivoCoursewarePaginationModel(QObject *parent)
    : QObject(parent)
{
}

KivoCoursewarePaginationModel::~KivoCoursewarePaginationModel() = default;
